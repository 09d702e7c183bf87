// error_box.h -- the error box the user must see before the screens exist or
// when a data file cannot be used.
#pragma once
#include <cstddef>

// The shared error text: callers format into it (FormatErrorText, bounded)
// and then call ShowErrorMessage(g_error_text).
inline constexpr size_t kErrorTextSize = 1024;
extern char g_error_text[kErrorTextSize];
void FormatErrorText(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// A message box with the text, caption "Hedgerow Application Error" and the
// error icon; then empties the shared error text. Returns the box's answer.
int ShowErrorMessage(const char* text);
