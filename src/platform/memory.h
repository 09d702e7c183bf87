// memory.h -- the process's memory as the system sees it.
#pragma once

namespace platform {

// Hands the free pages the allocator keeps back to the system (after a
// battle is unloaded: its hundreds of megabytes are free, but the allocator
// would hold them as resident memory).
void ReturnFreeMemory();

// Large blocks (a megabyte and more: a battle's grids, pictures and
// buffers) get pages of their own, which go back to the system when freed,
// instead of sharing the heap with small ones and holding it resident after
// a battle; set once at start-up, before the big allocations.
void KeepLargeBlocksApart();

// The resident memory of the process in kB; -1 when it cannot be read.
long ResidentKb();

}  // namespace platform
