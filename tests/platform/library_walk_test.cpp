// The loaded libraries are kept resident without a dlopen inside the
// loader's walk over them: the walk holds the loader's lock, and opening a
// library from its callback is not something it allows. The program's own
// dlopen and walk are wrapped here (the link's --wrap) to see where each
// open comes from.
#include <dlfcn.h>
#include <link.h>
#include <gtest/gtest.h>

#include "platform/window.h"

namespace {

bool g_in_walk = false;
int g_opens = 0, g_opens_in_walk = 0;

}  // namespace

extern "C" {
void* __real_dlopen(const char* file, int mode);
int __real_dl_iterate_phdr(int (*callback)(dl_phdr_info*, size_t, void*), void* data);

void* __wrap_dlopen(const char* file, int mode) {
    ++g_opens;
    if (g_in_walk) ++g_opens_in_walk;
    return __real_dlopen(file, mode);
}

int __wrap_dl_iterate_phdr(int (*callback)(dl_phdr_info*, size_t, void*), void* data) {
    g_in_walk = true;
    const int result = __real_dl_iterate_phdr(callback, data);
    g_in_walk = false;
    return result;
}
}

namespace {

TEST(LibraryWalk, KeepsEveryLibraryResidentOpeningNoneInsideTheWalk) {
    platform::KeepLoadedLibrariesResident();
    EXPECT_GT(g_opens, 0) << "the libraries were kept";
    EXPECT_EQ(g_opens_in_walk, 0) << "opened from inside the loader's walk";
}

}  // namespace
