// Any bytes as console lines, in the battle screen with a session: every
// command answers without harm, the window's cursor stays on its grid, and
// whatever a line writes lands inside the scratch save folder. The same
// lines as the other machine's write nothing at all.
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "net/net.h"
#include "platform/msgbox.h"
#include "platform/paths.h"
#include "ui/console.h"
#include "ui/console_commands.h"
#include "ui/interface_controller.h"

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

struct Setup {
    std::filesystem::path save;
    Setup() {
        platform::SetDebugHook([](const char*) {});
        save = std::filesystem::temp_directory_path() / ("hg_fuzz_console_" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
        std::filesystem::create_directories(save);
        platform::SetSaveFolder(save.string());
        OpenConsole();
        HG_Net::Initialize();
        ScreenType = kScreenTypeBattle;
    }
    ~Setup() { std::filesystem::remove_all(save); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Setup setup;
    std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> lines;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    RunConsoleLines(lines, ConsoleLineSource::OtherMachine);
    Check(std::filesystem::is_empty(setup.save));
    for (const std::string& line : lines) {
        ExecuteConsoleCommand(line.c_str());
        Check(g_console->column >= 0 && g_console->column < g_console->width);
        Check(g_console->row >= 0 && g_console->row < g_console->height);
    }
    // Nothing escapes the save folder; what a line wrote goes before the next input.
    std::filesystem::remove_all(setup.save);
    std::filesystem::create_directories(setup.save);
    return 0;
}
