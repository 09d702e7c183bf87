// text_edit.cpp -- wrapping, the caret and typing.
#include "ui/text_edit.h"

#include <algorithm>

#include "platform/input.h"
#include "ui/direct_input.h"
#include "ui/input_state.h"

namespace HG_UI {

// Keeps one string with a caret index and derives from it the wrapped lines, the caret's pixel
// position and the number of lines that fit. Text arrives whole through SetText or as typed input
// through OnTextInput, and both then run Wrap before PlaceCaret, because the caret is located
// through the line ends that Wrap records. Selecting the field shows the caret and, if it accepts
// typing, asks the input layer for the typed text. Render only reads the derived values.
HG_DEFINE_CLASS(TextEdit, Gadget, "TextEdit")

TextEdit::TextEdit() {
    // One picture for each state that Update can choose: 0 normal, 1 selected, 2 disabled.
    pictures.resize(3);
    state = 0;
}

TextEdit::~TextEdit() {
    // Select may have handed this pointer to the input layer, which must let go of it before the
    // object is gone.
    if (g_direct_input) g_direct_input->ReleaseTextField(this);
}

float TextEdit::LineStep() const {
    // The font's widest glyph, as the visible line count measures it.
    return font_ ? float(font_->MaxGlyphWidth()) * scale_ : 0.0f;
}

void TextEdit::CountVisibleLines() {
    // The + 1 counts the bottom row as part of the rectangle: top 100, bottom 199 and a step of 20
    // give 100 / 20 = 5 lines.
    const float step = LineStep();
    // A font without glyphs has no line height: nothing fits.
    visible_lines_ = step > 0.0f ? int(float(draw_rect.bottom - draw_rect.top + 1) / step) : 0;
}

void TextEdit::SetRect(int left, int top, int right, int bottom) {
    const Rect r{left, top, right, bottom};
    Gadget::SetRect(&r);
    CountVisibleLines();
}

void TextEdit::SetRectFromRect(const Rect* rect) {
    Gadget::SetRect(rect);
    CountVisibleLines();
}

void TextEdit::SetFont(const char* name) {
    font_ = HG_Util::Font::Load(name);
    CountVisibleLines();
}

void TextEdit::SetTextScale(float scale) {
    // Written as a negated test so that NaN is refused along with zero and negative scales.
    if (!(scale > 0.0f)) return;
    scale_ = scale;
    CountVisibleLines();
}

void TextEdit::SetAlignment(int alignment) {
    if (alignment == 0 || alignment == 1) alignment_ = alignment;
}

void TextEdit::SetMaxLength(int length) {
    if (length >= 0) max_length_ = length;
}

void TextEdit::SetColor(int r, int g, int b, int a) {
    red_ = r;
    green_ = g;
    blue_ = b;
    alpha_ = a;
}

void TextEdit::SetAllowedChars(const HG_Util::String& chars) { allowed_ = chars; }

void TextEdit::SetText(const HG_Util::String& text, bool caret_to_end) {
    text_ = text;
    refused_ = 0;
    refused_full_ = false;
    // A caret that is kept must still lie inside the new text: 8 becomes 5 when the text has 5
    // characters.
    if (caret_to_end || caret_ > text_.Length()) caret_ = text_.Length();
    Wrap();
    PlaceCaret();
}

void TextEdit::Wrap() {
    lines_.clear();
    line_ends_.clear();
    if (!font_) return;
    const int width = draw_rect.right - draw_rect.left;
    std::string rest = text_.str(), line, next;
    while (!rest.empty()) {
        font_->TakeLine(rest, scale_, width, &line, &next);
        rest.swap(next);
        lines_.push_back(line);
        // Each entry is the number of characters of text_ used up to the end of that line, taken
        // from what is left over. If 11 characters leave 5 after the first line, its end is 6.
        line_ends_.push_back(text_.Length() - int(rest.size()));
    }
}

void TextEdit::PlaceCaret() {
    if (!font_) return;
    int i = 0;
    while (i < int(line_ends_.size()) && line_ends_[size_t(i)] < caret_) ++i;
    // A caret past every line end stays on the last line.
    if (!lines_.empty()) i = std::min(i, int(lines_.size()) - 1);
    const int b = caret_ - (i > 0 ? line_ends_[size_t(i - 1)] : 0);
    caret_y_ = draw_rect.top + int(float(i - first_line_) * LineStep());
    const std::string* line = i < int(lines_.size()) ? &lines_[size_t(i)] : nullptr;
    if (alignment_ == 0) {
        caret_x_ = draw_rect.left;
        // b counts consumed characters and may exceed the stored line if wrapping dropped some, so
        // it is clamped before measuring.
        if (line && b > 0)
            caret_x_ += int(font_->MeasureText(std::string_view(*line).substr(0, size_t(std::min<int>(b, int(line->size())))),
                                               scale_));
    } else {
        caret_x_ = draw_rect.right;
        // Right-aligned text ends at the right edge, so the width of the text after the caret is
        // subtracted. At the end of the line nothing is, and the caret sits on the edge.
        if (line && b >= 0 && b < int(line->size()))
            caret_x_ -= int(font_->MeasureText(std::string_view(*line).substr(size_t(b)), scale_));
    }
}

void TextEdit::Select() {
    // Selecting a field that is already selected does not disturb the blink phase.
    if (!selected) {
        caret_visible_ = 1;
        PlaceCaret();
    }
    selected = 1;
    // Only a field that can be typed into gathers the typed line.
    if (g_direct_input && max_length_ > 0 && enabled) g_direct_input->FocusTextField(this);
}

void TextEdit::Deselect() {
    if (selected) caret_visible_ = 0;
    selected = 0;
    if (g_direct_input) g_direct_input->ReleaseTextField(this);
}

void TextEdit::Update(float seconds) {
    if (!manual_state) state = !enabled ? 2 : selected ? 1 : 0;
    blink_timer_ += seconds;
    if (blink_timer_ >= kBlinkPeriod) {
        caret_visible_ = !caret_visible_;
        // Subtracting the period keeps the remainder: 0.48 plus 0.04 toggles the caret and leaves
        // 0.02. There is one toggle per update, however long the step.
        blink_timer_ -= kBlinkPeriod;
    }
}

void TextEdit::Render() {
    Gadget::Render();
    if (hidden || !font_) return;
    const int x = alignment_ == 1 ? draw_rect.right : draw_rect.left;
    auto draw_lines = [&](int dx, int dy) {
        if (text_.IsEmpty()) return;
        const float step = LineStep();
        float y = float(draw_rect.top);
        for (int i = first_line_; i < first_line_ + visible_lines_ && i < int(lines_.size()); ++i) {
            // A negative first line draws nothing for the missing rows but still moves y down.
            if (i >= 0) font_->DrawText(lines_[size_t(i)], x + dx, int(y) + dy, scale_, alignment_);
            y = float(int(y + step));
        }
    };
    // The colour lives in the font object, so it is set before each pass. The shadow goes first so
    // that the text covers it.
    if (shadow_) {
        font_->red = font_->green = font_->blue = 0;
        font_->alpha = alpha_;
        draw_lines(1, 1);
    }
    font_->red = red_;
    font_->green = green_;
    font_->blue = blue_;
    font_->alpha = alpha_;
    draw_lines(0, 0);
    if (selected && caret_visible_) font_->DrawText(std::string_view(&kCaretGlyph, 1), caret_x_, caret_y_, scale_, alignment_);
}

void TextEdit::OnTextInput(const HG_Util::String& typed) {
    if (!selected) return;
    std::string text = text_.str();
    if (const KeyboardStateClass* keys = g_input ? g_input->Keyboard() : nullptr) {
        using namespace platform::key;
        // The keys act before the typed characters, so those are inserted at the caret's new
        // place. Each move is bounded to keep caret_ between 0 and the text length.
        if (keys->WasKeyPressed(kHome)) caret_ = 0;
        if (keys->WasKeyPressed(kEnd)) caret_ = int(text.size());
        if (keys->WasKeyPressed(kLeft) && caret_ > 0) --caret_;
        if (keys->WasKeyPressed(kRight) && caret_ < int(text.size())) ++caret_;
        if (keys->WasKeyPressed(kDelete) && caret_ < int(text.size())) text.erase(size_t(caret_), 1);
    }
    for (char c : typed.str()) {
        // Through a signed char, codes above 127 would be negative and be dropped as control
        // characters.
        const auto code = static_cast<unsigned char>(c);
        if (code == 8) {
            // The caret steps back first and the character now under it goes: caret 3 in "abcd"
            // removes the c and leaves caret 2.
            if (caret_ > 0) text.erase(size_t(--caret_), 1);
        } else if (code < 32) {
            // Return and the bell of F2 are not text: nothing to insert.
        } else if (max_length_ == 0) {
            // A field that takes no typing refuses nothing either.
        } else if (!(allowed_.IsEmpty() || allowed_.str().find(c) != std::string::npos) ||
                   (font_ && !font_->GetGlyph(code))) {
            ++refused_;
            refused_full_ = false;
        } else if (int(text.size()) >= max_length_) {
            ++refused_;
            refused_full_ = true;
        } else {
            text.insert(size_t(caret_++), 1, c);
        }
    }
    text_ = HG_Util::String(std::move(text));
    Wrap();
    PlaceCaret();
}

}  // namespace HG_UI
