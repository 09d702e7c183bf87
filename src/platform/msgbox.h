// msgbox.h -- system message boxes.
//
// With no display, or with HEDGEROW_NO_DIALOGS=1, the caption and text go to
// standard error and the box answers as OK, so nothing ever blocks a test.
#pragma once
#include <string>

namespace platform {

enum class MsgBoxIcon { Error, Warning, Information };
enum class MsgBoxResult { Ok = 1, Cancel = 2 };

MsgBoxResult ShowMessageBox(const std::string& text, const std::string& caption,
                            MsgBoxIcon icon = MsgBoxIcon::Error);
// The boxes shown since the program started (the golden runner reports them).
long MessageBoxCount();

// Diagnostics for the developer ("Func() - message\n"), the debugger output of
// the Windows game: standard error, or a hook installed by tests.
void DebugOutput(const char* text);
void DebugPrintf(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
using DebugHook = void (*)(const char* text);
void SetDebugHook(DebugHook hook);

}  // namespace platform
