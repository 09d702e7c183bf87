// console.cpp -- the console window's grid, its printing and its drawing.
#include "ui/console.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "platform/kit/charset.h"
#include "platform/kit/engine.h"

// Keeps a single text window as a grid of characters, fills it one character at a time and draws
// it row by row. ConsolePrint formats text and feeds ConsolePutChar, which moves the cursor and
// scrolls the grid when the cursor passes the last row. OpenConsole must have succeeded before
// printing has an effect.
ConsoleWindow* g_console = nullptr;
int32_t g_console_visible = 0;

namespace {

constexpr int kCellWidth = 8, kCellHeight = 14;
constexpr size_t kPrintMax = 127;

// Past the last row the grid scrolls up one row at a time.
void NewRow(ConsoleWindow& w) {
    while (w.row >= w.height) {
        // The ranges overlap, hence memmove. With 80 by 16 cells, 1200 bytes move up one row and
        // the last 80 become zero.
        std::memmove(w.grid.data(), w.grid.data() + w.width, size_t(w.width) * size_t(w.height - 1));
        std::memset(w.grid.data() + size_t(w.width) * size_t(w.height - 1), 0, size_t(w.width));
        --w.row;
    }
}

// No bounds check: the cursor must lie inside the grid, so each branch of ConsolePutChar that
// moves it brings it back in range.
char& At(ConsoleWindow& w) { return w.grid[size_t(w.row) * size_t(w.width) + size_t(w.column)]; }

}  // namespace

std::string ConsoleWindow::Row(int r) const {
    const char* begin = grid.data() + size_t(r) * size_t(width);
    // A completely filled row has no zero byte, so the length is capped at the width.
    return std::string(begin, strnlen(begin, size_t(width)));
}

bool OpenConsole() {
    if (g_console) return true;
    auto* w = new ConsoleWindow;
    w->grid.assign(size_t(w->width) * size_t(w->height), 0);
    w->charset = kit::Charset::Create({255, 255, 255, 255}, {0, 0, 0, 0});
    if (!w->charset) {
        delete w;
        return false;
    }
    // Starting on the bottom row makes the first line end scroll, so text rises from below. The
    // global is set before the version line because ConsolePrint does nothing without it.
    w->row = w->height - 1;
    g_console = w;
    const uint32_t version = kit::EngineGetVersion();
    // One digit per four bits after the major number: 0x310 prints as V3.10.
    ConsolePrint("RenderWare V%d.%d%d started.\n", int((version >> 8) & 0xFF), int((version >> 4) & 0xF),
                 int(version & 0xF));
    return true;
}

bool CloseConsole() {
    if (!g_console) return true;
    // The window holds a plain pointer, so deleting it would not release the charset.
    if (g_console->charset) g_console->charset->Destroy();
    delete g_console;
    g_console = nullptr;
    return true;
}

void ConsolePrint(const char* format, ...) {
    if (!g_console) return;
    // Nothing in the program calls setlocale, so this formats in the C locale.
    char text[kPrintMax + 1];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    for (const char* c = text; *c; ++c) ConsolePutChar(g_console, static_cast<unsigned char>(*c));
}

void ConsolePutChar(ConsoleWindow* window, int character) {
    if (!window) return;
    ConsoleWindow& w = *window;
    switch (character) {
        case 8:
            // At column 0 the cursor stays on its row and the first cell is blanked.
            if (w.column > 0) --w.column;
            At(w) = ' ';
            break;
        case 9:
            // Moves to the next multiple of 8: column 3 goes to 8, column 8 to 16. From 72 on the
            // result is 80, which wraps to column 0 of the same row.
            w.column = (w.column / 8 + 1) * 8;
            if (w.column >= w.width) w.column = 0;
            break;
        case 10:
        case 13:
            // The zero cuts off whatever stood from the cursor rightwards. Carriage return and
            // line feed each start a new row, so the pair advances two.
            At(w) = 0;
            w.column = 0;
            ++w.row;
            NewRow(w);
            break;
        case 127:
            break;
        default:
            At(w) = static_cast<char>(character);
            // The wrap comes right after the last column is filled, so a line end following
            // exactly 80 characters leaves an empty row.
            if (++w.column >= w.width) {
                w.column = 0;
                ++w.row;
                NewRow(w);
            }
            break;
    }
}

void DrawConsole() {
    if (!g_console_visible || !g_console) return;
    ConsoleWindow& w = *g_console;
    for (int r = 0; r < w.height; ++r) {
        const std::string text = w.Row(r);
        if (!text.empty()) w.charset->Print(text, 0, r * kCellHeight);
    }
    // With a period of 10 the count runs from 1 to 11; the cursor is drawn from 6 to 11, then the
    // count restarts.
    if (++w.blink_count > w.blink_period / 2) w.charset->Print("_", w.column * kCellWidth, w.row * kCellHeight);
    if (w.blink_count > w.blink_period) w.blink_count = 0;
}
