// memory.cpp -- glibc's trim and the kernel's status file.
#include "platform/memory.h"

#include <malloc.h>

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

}  // namespace platform
