// memory.h -- the process's memory as the system sees it.
#pragma once

namespace platform {

// Hands the free pages the allocator keeps back to the system (after a
// battle is unloaded: its hundreds of megabytes are free, but the allocator
// would hold them as resident memory).
void ReturnFreeMemory();

// The resident memory of the process in kB; -1 when it cannot be read.
long ResidentKb();

}  // namespace platform
