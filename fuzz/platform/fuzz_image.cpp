// Feeds arbitrary bytes to an image reader: it must refuse or give a whole
// image whose every pixel can be read.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/kit/image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    kit::Image img;
    std::string error;
#ifdef HG_FUZZ_BMP
    const bool ok = kit::ReadBmp(data, size, &img, &error);
#else
    const bool ok = kit::ReadPng(data, size, &img, &error);
#endif
    if (!ok) {
        if (error.empty()) __builtin_trap();  // a refusal always says why
        return 0;
    }
    if (img.width < 1 || img.height < 1 || img.pixels.size() != size_t(img.width) * size_t(img.height))
        __builtin_trap();
    return 0;
}
