// Any bytes as a custom scenario file: read, written, read and written again,
// the two writes are the same bytes.
#include <cstdint>
#include <string>

#include "battle/scenario_files.h"
#include "scratch_files.h"
#include "util/parser.h"

namespace {

std::string ReadAndWrite(const std::string& text) {
    ParserClass p;
    p.SetQuiet(true);
    p.ParseText("fuzz", text);
    CustomScenarioFile f;
    read_custom_scenario(p, &f);
    return format_custom_scenario(f);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string first = ReadAndWrite(std::string(reinterpret_cast<const char*>(data), size));
    const std::string second = ReadAndWrite(first);
    fuzzcheck::Check(first == second);
    return 0;
}
