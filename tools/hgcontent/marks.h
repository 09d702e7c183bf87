// marks.h -- what the painters put where: the boxes of the texts and the
// controls (buttons, lamps, cables, arrows, toggles) of every picture, so a
// test can find a label over a control or another label. Off unless a test
// turns it on; off, every call returns at once and pictures carry no marks.
#pragma once
#include <string>
#include <vector>

#include "hgcontent/pictures.h"

namespace content::pictures {

void RecordMarks(bool on);
bool RecordingMarks();

// A text's ink box in p. A copy of the text a few pixels off the one noted
// just before (a shadow, an engraving's lip) joins it.
void NoteText(Picture& p, const std::string& text, int left, int top, int right, int bottom);
// A control's box in p (clipped to it); its index among p's marks, -1 when
// not recording. A control inside the box of the control being painted, or
// on the box of one already noted, is that control.
int NoteControl(Picture& p, const std::string& what, int left, int top, int right, int bottom);

// An opaque fill of the rectangle: the marks wholly under it are gone from
// sight (those of the controls being painted stay).
void NoteCover(Picture& p, int left, int top, int right, int bottom);

// While one lives, texts painted into its picture are the control's own
// label and controls painted inside its box are its parts.
class ControlScope {
public:
    ControlScope(Picture& p, const std::string& what, int left, int top, int right, int bottom);
    ~ControlScope();
    ControlScope(const ControlScope&) = delete;
    ControlScope& operator=(const ControlScope&) = delete;

private:
    bool active_ = false;
};

// from's marks onto to, moved by (dx, dy) and clipped to it: what Paste and
// Crop do to the pixels.
void CarryMarks(Picture& to, const Picture& from, int dx, int dy);

// The pictures written (WriteBmp) while recording, with their marks.
struct WrittenPicture {
    std::string path;
    int width = 0, height = 0;
    std::vector<Mark> marks;
};
void NoteWritten(const std::string& path, const Picture& p);
std::vector<WrittenPicture> TakeWritten();

}  // namespace content::pictures
