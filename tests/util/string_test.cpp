// Text strings, locale-free numbers and the string-table texts.
#include <gtest/gtest.h>

#include <climits>

#include "util/hgstring.h"
#include "util/numtext.h"

using HG_Util::String;

TEST(String, NumbersBecomeDecimalText) {
    EXPECT_EQ(String(0).str(), "0");
    EXPECT_EQ(String(-42).str(), "-42");
    // INT_MIN has no positive int counterpart, so negating it before taking the digits would
    // overflow.
    EXPECT_EQ(String(INT_MIN).str(), "-2147483648");
    // The largest 32-bit unsigned value; going through a signed 32-bit int would print -1.
    EXPECT_EQ(String(4294967295ul).str(), "4294967295");
    EXPECT_EQ(String(-9000000000000000000ll).str(), "-9000000000000000000");
    // A char gives the character itself, not its code 120.
    EXPECT_EQ(String('x').str(), "x");
}

TEST(String, WideTextGoesThroughTheWindowsCodePage) {
    // The cast picks the wide-text constructor; null counts as empty text.
    EXPECT_EQ(String(static_cast<const char16_t*>(nullptr)).str(), "");
    EXPECT_EQ(String(u"Bob").str(), "Bob");
    // In Windows-1252 the u-umlaut is byte 0xFC and the euro sign byte 0x80.
    EXPECT_EQ(String(u"M\u00fcller \u20ac").str(), "M\xfcller \x80");
    // No code-page character: '?'; a surrogate pair is one character.
    EXPECT_EQ(String(u"a\u4e00b\U0001F600").str(), "a?b?");
}

TEST(String, SubStringNeedsARangeInside) {
    const String s("abcdef");
    struct Case {
        int pos, len;
        const char* want;
    } cases[] = {
        {0, 6, "abcdef"}, {2, 3, "cde"}, {5, 1, "f"}, {0, 0, ""},  {4, 3, ""},
        {6, 1, ""},       {-2, 3, ""},   {-1, 1, ""}, {1, -1, ""}, {INT_MAX, INT_MAX, ""},
    };
    // A range that runs past the end gives nothing rather than a shorter piece: 4 + 3 is 7, beyond
    // length 6, so the result is empty and not "ef". With INT_MAX twice, a plain pos + len would
    // overflow an int, so the range check cannot rely on that sum.
    for (const Case& c : cases) EXPECT_EQ(s.SubString(c.pos, c.len).str(), c.want) << c.pos << "," << c.len;
}

TEST(String, InsertWithinTheStringOnly) {
    struct Case {
        int pos;
        const char* want;
    } cases[] = {{0, "XYabc"}, {1, "aXYbc"}, {3, "abcXY"}, {4, "abc"}, {-1, "abc"}, {INT_MIN, "abc"}};
    // Position 3 equals the length and appends; 4 and the negative positions leave the string as
    // it was.
    for (const Case& c : cases) {
        String s("abc");
        s.Insert("XY", c.pos);
        EXPECT_EQ(s.str(), c.want) << c.pos;
    }
}

TEST(String, FindGivesTheFirstOffset) {
    int at = -1;
    EXPECT_TRUE(String("abcabc").Find("ca", &at));
    EXPECT_EQ(at, 2);
    EXPECT_TRUE(String("abc").Find("", &at));
    EXPECT_EQ(at, 0);
    at = -1;
    EXPECT_FALSE(String("abc").Find("x", &at));
    // A miss sets the offset to 0, which is also a valid match position, so callers must go by the
    // returned bool.
    EXPECT_EQ(at, 0);
}

TEST(String, ToIntReadsLikeScanf) {
    struct Case {
        const char* text;
        int want;
    } cases[] = {
        {"42", 42},           {" 42x", 42},    {"x1", 0},      {"", 0},
        {"-17", -17},         {"+8", 8},       {"\t\n 3", 3},  {"- 3", 0},
        {"99999999999", INT_MAX}, {"-99999999999", INT_MIN}, {"0x10", 0},
    };
    // Decimal only, so 0x10 stops at the x and gives 0; a blank between sign and digits gives 0
    // too, and values too large for an int are held at INT_MAX or INT_MIN.
    for (const Case& c : cases) EXPECT_EQ(String(c.text).ToInt(), c.want) << c.text;
}

// scanf's "%d" and "%f": one optional sign, blanks before it only.
TEST(Numbers, ScanNumberTakesOneSign) {
    struct Case {
        const char* text;
        bool read;
        int want;
        size_t used;  // characters p moves past when read
    } cases[] = {
        {"+-5", false, 0, 0}, {"+", false, 0, 0},  {"-+5", false, 0, 0}, {"+ 5", false, 0, 0},
        {"+5", true, 5, 2},   {" -5", true, -5, 3}, {"-5 7", true, -5, 2}, {"\t12x", true, 12, 3},
    };
    for (const Case& c : cases) {
        const char* p = c.text;
        // No case expects 99, so a read that returned true without storing a value would fail.
        int value = 99;
        EXPECT_EQ(HG_Util::ScanNumber(p, &value), c.read) << c.text;
        if (!c.read) continue;
        EXPECT_EQ(value, c.want) << c.text;
        EXPECT_EQ(size_t(p - c.text), c.used) << c.text;
    }
    for (const char* text : {"+-5", "+", "+-2.5"}) {
        const char* p = text;
        float value = 0;
        EXPECT_FALSE(HG_Util::ScanNumber(p, &value)) << text;
    }
    const char* p = "+2.5";
    float value = 0;
    EXPECT_TRUE(HG_Util::ScanNumber(p, &value));
    EXPECT_EQ(value, 2.5f);
}

TEST(Numbers, AtofAndPercentGInTheCLocale) {
    EXPECT_EQ(HG_Util::ParseDouble(" 2.5xyz"), 2.5);
    EXPECT_EQ(HG_Util::ParseDouble("abc"), 0.0);
    EXPECT_EQ(HG_Util::ParseDouble("-1e3"), -1000.0);
    struct Case {
        double v;
        const char* want;
    } cases[] = {
        {0.1f, "0.1"},        {2, "2"},           {3e7, "3e+07"},   {-1.5e-5, "-1.5e-05"},
        {123456, "123456"},   {1234567, "1.23457e+06"}, {0.0001, "0.0001"}, {0, "0"},
        {-0.0, "-0"},         {100.5f, "100.5"},
    };
    char buf[32];
    // Exponents from -4 to 5 print plainly, so 0.0001 and 123456 stay as they are while 1234567
    // and -1.5e-5 take the exponent form. Minus zero keeps its sign.
    for (const Case& c : cases) {
        HG_Util::FormatG6(c.v, buf, sizeof(buf));
        EXPECT_STREQ(buf, c.want);
    }
}

TEST(StringTable, TextsAsTheyStand) {
    struct Case {
        int id;
        const char* text;
    } cases[] = {
        {1, "Hedgerow Version"},
        {14, "Waiting for other player.  Pressing cancel will terminate your game."},
        {28, "Pvt."},
        {35, "Cpt."},
        {36, "Sch."},
        {43, "Hpt."},
        {58, "Could not Initialize the 3D Environment."},
        {64, "Connection lost. Press OK to abort."},
        {66, " has joined the game."},
        {67, " has left the game."},
        {68, "The scenario could not be saved."},  // this program's own, after the table's
    };
    for (const Case& c : cases) EXPECT_EQ(LoadResourceString(c.id).str(), c.text) << c.id;
    for (int id : {0, -1, 69, 1000}) EXPECT_TRUE(LoadResourceString(id).IsEmpty()) << id;
    for (int id = 1; id <= 68; ++id) EXPECT_FALSE(LoadResourceString(id).IsEmpty()) << id;

    String text("old");
    // Returns the length of the loaded text, 6 for PAUSED, and replaces what the string held.
    EXPECT_EQ(LoadResourceString(26, text), 6);
    EXPECT_EQ(text.str(), "PAUSED");
}
