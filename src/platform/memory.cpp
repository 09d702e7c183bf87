// memory.cpp -- glibc's trim and the kernel's status file.
#include "platform/memory.h"

#include <malloc.h>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define HG_ASAN_ALLOCATOR 1
#include <sanitizer/allocator_interface.h>
#endif
#endif

#include <cstdlib>
#include <fstream>
#include <string>

namespace platform {

void ReturnFreeMemory() { malloc_trim(0); }

void KeepLargeBlocksApart() {
    // Set by hand, the threshold no longer rises to the size of each large
    // block freed, which sent the next battle's blocks into the heap.
    mallopt(M_MMAP_THRESHOLD, 1 << 20);
}

long ResidentKb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
    return -1;
}

long HeapInUseKb() {
#ifdef HG_ASAN_ALLOCATOR
    return long(__sanitizer_get_current_allocated_bytes() / 1024);
#else
    const struct mallinfo2 m = mallinfo2();
    return long((m.uordblks + m.hblkhd) / 1024);
#endif
}

bool SanitizerAllocator() {
#ifdef HG_ASAN_ALLOCATOR
    return true;
#else
    return false;
#endif
}

}  // namespace platform
