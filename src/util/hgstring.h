// hgstring.h -- the program's 8-bit text type and the string-table texts.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace HG_Util {

// A value string of bytes with a length. Converts from numbers (decimal
// text), from one character and from wide (UTF-16) text.
class String {
public:
    String() = default;
    String(const char* text) : s_(text ? text : "") {}
    String(const char* text, size_t length) : s_(text ? std::string(text, length) : std::string()) {}
    String(std::string_view text) : s_(text) {}
    String(const std::string& text) : s_(text) {}
    String(std::string&& text) : s_(std::move(text)) {}

    explicit String(char c) : s_(1, c) {}
    explicit String(int value);
    explicit String(unsigned value);
    explicit String(long value);
    explicit String(unsigned long value);
    explicit String(long long value);
    explicit String(unsigned long long value);
    // Wide text through the Windows-1252 code page; a character it cannot
    // show becomes '?'. nullptr gives the empty string.
    explicit String(const char16_t* wide);

    const char* c_str() const { return s_.c_str(); }
    const std::string& str() const { return s_; }
    int Length() const { return int(s_.size()); }
    bool IsEmpty() const { return s_.empty(); }
    operator std::string_view() const { return s_; }
    char operator[](int i) const { return s_[size_t(i)]; }

    // The bytes [position, position + length), or the empty string unless
    // length > 0 and the range lies inside the string.
    String SubString(int position, int length) const;
    // Puts text before byte `position` (0 prepends, Length() appends); a
    // position outside [0, Length()] changes nothing.
    void Insert(const String& text, int position);
    // The first occurrence of needle: true and its byte offset, else false
    // and 0. An empty needle is found at 0.
    bool Find(const String& needle, int* index) const;
    // The decimal number at the start ("%d": blanks, optional sign); 0 when none.
    int ToInt() const;

    String& operator+=(const String& other) { s_ += other.s_; return *this; }
    friend String operator+(String a, const String& b) { a += b; return a; }
    friend bool operator==(const String& a, const String& b) { return a.s_ == b.s_; }
    friend bool operator<(const String& a, const String& b) { return a.s_ < b.s_; }

private:
    std::string s_;
};

}  // namespace HG_Util

// The string-table text with this id (1 to 67), at most 1024 bytes; the empty
// string for any other id.
HG_Util::String LoadResourceString(int id);
// The same into `text`; returns the text's length.
int LoadResourceString(int id, HG_Util::String& text);
