// text_edit.h -- HG_UI::TextEdit: a gadget that shows text in a bitmap font
// and, while selected, lets the user edit it.
//
// The text is wrapped to the gadget's width into display lines; a blinking
// caret marks the insertion point while the field has its screen's keyboard
// focus. Screens use it for typed fields (chat lines, names) and for
// read-only text panels that they scroll line by line. The lines are wrapped
// again only when the text changes, so screens set the font, scale and
// rectangle before the text.
#pragma once
#include <string>
#include <vector>

#include "ui/gadget.h"
#include "util/font.h"

namespace HG_UI {

class TextEdit : public Gadget {
    HG_DECLARE_CLASS(TextEdit)
public:
    static constexpr float kBlinkPeriod = 0.5f;
    static constexpr char kCaretGlyph = '|';

    TextEdit();
    ~TextEdit() override;

    void Select() override;
    void Deselect() override;
    void Render() override;
    void Update(float seconds) override;
    // Home, End, Left, Right and Delete pressed this tick, then the typed
    // characters: backspace, inserts while below the maximum length, in
    // the allowed set and drawable by the font.
    void OnTextInput(const HG_Util::String& typed) override;

    // Both set the rectangle and recompute the visible line count.
    virtual void SetRect(int left, int top, int right, int bottom);
    virtual void SetRectFromRect(const Rect* rect);

    void SetFont(const char* name);
    void SetTextScale(float scale);     // values not above 0 are ignored
    void SetAlignment(int alignment);   // 0 left, 1 right; others ignored
    void SetMaxLength(int length);      // negative values are ignored
    void SetColor(int r, int g, int b, int a);
    // A dark copy of the text a pixel down and right, for a field over the
    // battlefield rather than a panel.
    void SetShadow(bool on) { shadow_ = on; }
    void SetAllowedChars(const HG_Util::String& chars);  // empty allows every character
    void SetText(const HG_Util::String& text, bool caret_to_end);
    const HG_Util::String& GetText() const { return text_; }
    int GetLineCount() const { return int(lines_.size()); }
    int GetVisibleLineCount() const { return visible_lines_; }
    int GetFirstLine() const { return first_line_; }
    // Stored as given; the screens clamp it.
    void SetFirstLine(int line) { first_line_ = line; }

    // Typed characters the field did not take: outside the allowed set, with
    // no glyph in the font, or past the maximum length. Counted since the
    // text was last set, so a screen can say why at once.
    int RefusedCount() const { return refused_; }
    bool RefusedFull() const { return refused_full_; }
    bool IsFull() const { return max_length_ > 0 && text_.Length() >= max_length_; }

    int GetCaret() const { return caret_; }
    bool CaretVisible() const { return caret_visible_ != 0; }
    void GetCaretPoint(int* x, int* y) const {
        *x = caret_x_;
        *y = caret_y_;
    }
    const std::vector<std::string>& GetLines() const { return lines_; }
    HG_Util::Font* GetFont() const { return font_.Get(); }

private:
    void Wrap();
    void PlaceCaret();
    void CountVisibleLines();
    float LineStep() const;

    HG_Util::String text_;
    std::vector<std::string> lines_;
    std::vector<int> line_ends_;
    int alignment_ = 0;
    int max_length_ = 0;
    int caret_ = 0;
    RefPtr<HG_Util::Font> font_;
    float scale_ = 1.0f;
    float blink_timer_ = 0.0f;
    uint8_t caret_visible_ = 0;
    int caret_x_ = 0, caret_y_ = 0;
    int visible_lines_ = 0;
    int first_line_ = 0;
    int red_ = 255, green_ = 255, blue_ = 255, alpha_ = 255;
    bool shadow_ = false;
    HG_Util::String allowed_;
    int refused_ = 0;
    bool refused_full_ = false;  // the last refusal was for want of room
};

}  // namespace HG_UI
