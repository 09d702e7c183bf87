// console.h -- the debug console: a text window of 80 columns by 16 rows.
//
// The console commands print their answers here and the 3D kit's version
// line is its first output. The window is drawn only while g_console_visible
// is set, and nothing sets it: the console collects the text of the commands
// that scenarios run without showing it.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace kit {
class Charset;
}

struct ConsoleWindow {
    int32_t blink_count = 0;   // frames since the cursor's blink cycle began
    int32_t blink_period = 10;
    int32_t column = 0;        // the cursor, 0 .. width - 1
    int32_t row = 0;           // 0 .. height - 1
    int32_t width = 80;
    int32_t height = 16;
    kit::Charset* charset = nullptr;  // white glyphs on transparent cells of 8 x 14 pixels
    // width x height bytes; a zero byte ends the visible text of a row.
    std::vector<char> grid;

    char Cell(int col, int r) const { return grid[size_t(r) * size_t(width) + size_t(col)]; }
    // The visible text of a row: up to its first zero byte.
    std::string Row(int r) const;
};

extern ConsoleWindow* g_console;
extern int32_t g_console_visible;

// Creates the window with its cursor at column 0 of the last row and prints
// the kit's version line. False when the window cannot be made.
bool OpenConsole();
// Destroys the window; nothing happens when none exists.
bool CloseConsole();
// printf rules in the C locale, the result cut at 127 characters, written
// character by character. Nothing happens without a window. Never pass
// outside text as the format: print it through "%s".
void ConsolePrint(const char* format, ...) __attribute__((format(printf, 1, 2)));
// One character by the console's rules (backspace, tab, line ends, 127
// ignored, everything else stored).
void ConsolePutChar(ConsoleWindow* window, int character);
// Draws the window when g_console_visible is set, inside the current raster
// context; the cursor shows on 6 frames of every 11.
void DrawConsole();
