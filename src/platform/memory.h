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

// What the program's allocations hold now, in kB. Under the address
// sanitizer its allocator, not glibc's, keeps the freed blocks (a quarantine
// and its own size classes), so the resident size there says more of the
// sanitizer than of the program: this is the figure to watch instead.
long HeapInUseKb();

// Whether the allocator is the address sanitizer's.
bool SanitizerAllocator();

}  // namespace platform
