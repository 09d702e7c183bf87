// Any bytes as the install settings file: every line reads without harm, a
// value is found under the name it was given, and a number is one only when
// the whole value is a number that fits.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/settings.h"
#include "scratch_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using fuzzcheck::Check;
    static const fuzzcheck::ScratchFolder scratch("settings", false);
    scratch.Write("hedgerow.ini", std::string_view(reinterpret_cast<const char*>(data), size));
    platform::Settings settings;
    Check(settings.LoadFile(scratch.Path("hedgerow.ini")));
    Check(settings.Opened());
    for (const char* name : {"Install Path", "Install Type", "CD Drive", ""}) {
        const auto text = settings.GetString(name);
        const auto number = settings.GetInt(name);
        Check(!number || (text && !text->empty()));
        if (number) {
            char* end = nullptr;
            const long long v = std::strtoll(text->c_str(), &end, 0);
            Check(*end == '\0' && v == *number);
        }
    }
    return 0;
}
