// error_box.cpp
#include "util/error_box.h"

#include <cstdarg>
#include <cstdio>
#include <string>

#include "platform/msgbox.h"

// Formats an error text, cut to the buffer's size, into one shared buffer and shows messages in a
// box; showing any text empties that buffer, so format again before the next box.
char g_error_text[kErrorTextSize];

void FormatErrorText(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(g_error_text, sizeof(g_error_text), fmt, ap);
    va_end(ap);
}

int ShowErrorMessage(const char* text) {
    std::string copy = text ? text : "";  // the text may be the shared buffer itself
    auto result = platform::ShowMessageBox(copy, "Hedgerow Application Error", platform::MsgBoxIcon::Error);
    g_error_text[0] = '\0';
    return static_cast<int>(result);
}
