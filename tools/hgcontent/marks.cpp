// marks.cpp -- the boxes of texts and controls, while a test records them.
#include "hgcontent/marks.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <mutex>
#include <utility>

namespace content::pictures {

namespace {

// Keeps a list of boxes in each picture as it is painted, so that texts and controls can later be
// compared by place. NoteControl adds a control and hands back its position in the picture's
// marks; ControlScope keeps that position on the painting thread's stack, and NoteText takes a
// text's owner from there. Owners and open controls are positions in the list, so marks here are
// retagged and not erased. CarryMarks renumbers them for another picture, and NoteWritten copies
// the finished list into one store shared by the threads.
std::atomic<bool> g_recording{false};
std::mutex g_written_lock;
std::vector<WrittenPicture> g_written;

// The controls being painted, innermost last (a painting thread's own).
struct OpenControl {
    const Picture* picture;
    int index;
    int left, top, right, bottom;
};
thread_local std::vector<OpenControl> t_open;

// Looks at the top of the stack alone: while a control of another picture is innermost, p's own
// open controls further down do not count.
const OpenControl* Innermost(const Picture& p) {
    return !t_open.empty() && t_open.back().picture == &p ? &t_open.back() : nullptr;
}

}  // namespace

void RecordMarks(bool on) { g_recording = on; }

bool RecordingMarks() { return g_recording; }

void NoteText(Picture& p, const std::string& text, int left, int top, int right, int bottom) {
    if (!g_recording || right <= left || bottom <= top) return;
    const OpenControl* open = Innermost(p);
    const int owner = open ? open->index : -1;
    // Only the last mark is compared, each edge within 4 pixels: a text at 10,10,50,20 and its
    // shadow at 12,12,52,22 become one box 10,10,52,22.
    if (!p.marks.empty()) {
        Mark& last = p.marks.back();
        if (last.kind == Mark::kText && last.owner == owner && last.what == text && std::abs(last.left - left) <= 4 &&
            std::abs(last.top - top) <= 4 && std::abs(last.right - right) <= 4 && std::abs(last.bottom - bottom) <= 4) {
            last.left = std::min(last.left, left);
            last.top = std::min(last.top, top);
            last.right = std::max(last.right, right);
            last.bottom = std::max(last.bottom, bottom);
            return;
        }
    }
    p.marks.push_back(Mark{Mark::kText, left, top, right, bottom, owner, text});
}

int NoteControl(Picture& p, const std::string& what, int left, int top, int right, int bottom) {
    if (!g_recording) return -1;
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, p.width);
    bottom = std::min(bottom, p.height);
    if (right <= left || bottom <= top) return -1;
    if (const OpenControl* open = Innermost(p);
        open && left >= open->left && top >= open->top && right <= open->right && bottom <= open->bottom)
        return open->index;
    for (size_t i = 0; i < p.marks.size(); ++i) {
        const Mark& m = p.marks[i];
        if (m.kind == Mark::kControl && m.left == left && m.top == top && m.right == right && m.bottom == bottom)
            return int(i);
    }
    p.marks.push_back(Mark{Mark::kControl, left, top, right, bottom, -1, what});
    return int(p.marks.size()) - 1;
}

void NoteCover(Picture& p, int left, int top, int right, int bottom) {
    if (!g_recording) return;
    for (size_t i = 0; i < p.marks.size(); ++i) {
        Mark& m = p.marks[i];
        if (m.kind == Mark::kCovered || m.left < left || m.top < top || m.right > right || m.bottom > bottom) continue;
        // A control still being painted fills its own background; covering it here would lose the
        // control its later texts belong to.
        if (std::any_of(t_open.begin(), t_open.end(), [&](const OpenControl& o) { return o.picture == &p && o.index == int(i); }))
            continue;
        m.kind = Mark::kCovered;
    }
}

ControlScope::ControlScope(Picture& p, const std::string& what, int left, int top, int right, int bottom) {
    const int index = NoteControl(p, what, left, top, right, bottom);
    if (index < 0) return;
    // The box comes from the mark, not the arguments, since NoteControl may have answered with an
    // enclosing or an earlier control.
    const Mark& m = p.marks[size_t(index)];
    t_open.push_back(OpenControl{&p, index, m.left, m.top, m.right, m.bottom});
    active_ = true;
}

ControlScope::~ControlScope() {
    if (active_) t_open.pop_back();
}

void CarryMarks(Picture& to, const Picture& from, int dx, int dy) {
    if (!g_recording || from.marks.empty()) return;
    std::vector<int> moved(from.marks.size(), -1);
    const size_t first = to.marks.size();
    for (size_t i = 0; i < from.marks.size(); ++i) {
        Mark m = from.marks[i];
        if (m.kind == Mark::kCovered) continue;
        m.left = std::max(m.left + dx, 0);
        m.top = std::max(m.top + dy, 0);
        m.right = std::min(m.right + dx, to.width);
        m.bottom = std::min(m.bottom + dy, to.height);
        if (m.right <= m.left || m.bottom <= m.top) continue;
        moved[i] = int(to.marks.size());
        to.marks.push_back(std::move(m));
    }
    // Owners are renumbered once every new position is known. With 5 marks already in `to`, a
    // control at 1 and its text at 2, after a covered mark at 0, land at 5 and 6, and the text's
    // owner turns from 1 to 5. A text whose control was dropped gets -1.
    for (size_t i = first; i < to.marks.size(); ++i)
        if (to.marks[i].owner >= 0) to.marks[i].owner = moved[size_t(to.marks[i].owner)];
}

void NoteWritten(const std::string& path, const Picture& p) {
    if (!g_recording) return;
    std::lock_guard<std::mutex> lock(g_written_lock);
    g_written.push_back(WrittenPicture{path, p.width, p.height, p.marks});
}

std::vector<WrittenPicture> TakeWritten() {
    std::lock_guard<std::mutex> lock(g_written_lock);
    return std::exchange(g_written, {});
}

}  // namespace content::pictures
