// The debug line pool, a divider's stored control points and the token
// reader.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "env_fixture.h"
#include "platform/kit/spline.h"
#include "world/env_stream.h"
#include "world/environment.h"
#include "world/lines.h"
#include "world/world_format.h"

namespace {

using worldtest::EnvTest;
using worldtest::LogCapture;

// Three checks that meet around the environment's debug lines. The pool tests add, free and
// recolour lines in the pool of the environment the fixture has started, and expect handles to
// count up from 0. The point tests write a small file to the scratch folder, read it back through
// a stream and check what the picker holds; a picked point can carry a pool handle, which ties the
// two together. The token tests need no environment and work on plain text.
class Lines : public EnvTest {
protected:
    LineClass& lines() { return *EnvironmentLineClass(); }
    // The x given here marks the line, so a test can tell afterwards which line occupies a slot.
    // Returns the handle, or -1 when the pool is full.
    int Add(float x) {
        const KitV3d a{x, 0, 0}, b{x, 1, 0};
        return lines().AddLine(&a, &b);
    }
};

TEST_F(Lines, TheFullPoolRefusesAndAFreedHandleIsTakenNext) {
    LineClass& l = lines();
    for (int i = 0; i < LineClass::kMaxLines; ++i) ASSERT_EQ(Add(float(i)), i);
    EXPECT_EQ(l.Count(), LineClass::kMaxLines);
    EXPECT_EQ(l.NextSlot(), -1);
    EXPECT_EQ(Add(1.0f), -1);
    EXPECT_EQ(l.Count(), LineClass::kMaxLines);
    EXPECT_TRUE(l.RemoveLine(4321));
    EXPECT_FALSE(l.RemoveLine(4321));  // already free
    // With the pool otherwise full this is the sole free slot, so the next add has to take it.
    EXPECT_EQ(l.NextSlot(), 4321);
    EXPECT_EQ(Add(7.0f), 4321);
    // 7 shows that the new line replaced the old content; the line first stored here had x = 4321.
    EXPECT_EQ(l.Line(4321).start.x, 7.0f);
    for (int bad : {-1, LineClass::kMaxLines, 1 << 30}) EXPECT_FALSE(l.RemoveLine(bad)) << bad;
    // Emptied again, the first free slot from 0 is taken.
    for (int i = 0; i < LineClass::kMaxLines; ++i) ASSERT_TRUE(l.RemoveLine(i));
    EXPECT_EQ(l.Count(), 0);
    EXPECT_EQ(Add(0.0f), LineClass::kMaxLines - 1);  // the last one freed
    // The remembered slot is used up by now, so the search falls back to the lowest free one: 0,
    // then 1.
    EXPECT_EQ(Add(0.0f), 0);
    EXPECT_EQ(Add(0.0f), 1);
}

TEST_F(Lines, ColoursAreTruncatedToWholeStepsAndABadHandleChangesNothing) {
    LineClass& l = lines();
    const int h = Add(0.0f);
    l.SetColor(h, 1.0f, 0.5f, 0.0f, 1.0f);
    // 0.5 * 255 is 127.5, which truncates to 127; rounding would give 128. One call colours both
    // ends of the line.
    const int expect[4] = {255, 127, 0, 255};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(l.Line(h).start_color[i], expect[i]);
        EXPECT_EQ(l.Line(h).end_color[i], expect[i]);
    }
    // -1 is also what AddLine returns for a full pool, so a caller may pass a failed handle
    // straight on.
    for (int bad : {-1, LineClass::kMaxLines}) l.SetColor(bad, 0, 0, 0, 0);
    EXPECT_EQ(l.Line(h).start_color[0], 255);
    // A new line starts white.
    EXPECT_EQ(l.Line(Add(1.0f)).end_color[1], 255);
}

// Count follows adds and removals at once, while BuiltCount is what the last update with time
// prepared for drawing. Render has to go by the built number: at the first call here two lines
// exist and none is built.
TEST_F(Lines, ChangesShowAfterTheNextUpdateWithTime) {
    LineClass& l = lines();
    Add(0.0f);
    Add(1.0f);
    EXPECT_EQ(l.BuiltCount(), 0);
    l.Update(0.0f);  // a paused tick rebuilds nothing
    EXPECT_EQ(l.BuiltCount(), 0);
    l.Render();  // the count runs ahead: nothing is read past the rebuild
    l.Update(0.067f);
    EXPECT_EQ(l.BuiltCount(), 2);
    l.RemoveLine(0);
    // The removed line stays in the built set until the next update, though Count has already
    // dropped to 1.
    EXPECT_EQ(l.BuiltCount(), 2);
    l.Update(0.067f);
    EXPECT_EQ(l.BuiltCount(), 1);
    EXPECT_EQ(l.Count(), 1);
}

// Quotes are dropped and only protect blanks, so they may open in mid-token. In the last case x,
// the quoted part and w fill offsets 0 to 6, and reading stops at 7, on the blank. An unclosed
// quote runs to the end of the text.
TEST(ReadToken, CopiesOneTokenWithQuotesAndStopsWhereItEnded) {
    const struct {
        const char* text;
        const char* token;
        size_t rest;  // offset of the returned position
    } cases[] = {
        {"  \"two words\" 42", "two words", 13},
        {"plain next", "plain", 5},
        {"\r\n\t  last", "last", 9},
        {"", "", 0},
        {"   ", "", 3},
        {"ab\rcd", "ab", 2},
        {"\"open quote runs on", "open quote runs on", 19},
        {"x\"y z\"w tail", "xy zw", 7},
    };
    for (const auto& c : cases) {
        char out[64];
        // The filler makes a missing write visible: for empty or blank text the buffer must become
        // an empty string, not stay '#'.
        std::memset(out, '#', sizeof out);
        const char* rest = ReadToken(c.text, out, sizeof out);
        EXPECT_STREQ(out, c.token) << c.text;
        EXPECT_EQ(size_t(rest - c.text), c.rest) << c.text;
    }
}

TEST(ReadToken, WritesWithinTheGivenSizeAndStillSkipsTheWholeToken) {
    char out[8];
    std::memset(out, '#', sizeof out);
    const char* text = "averyveryverylongtoken rest";
    // Size 5 leaves room for four characters and the terminator, yet the returned position lies
    // behind all 22 characters of the token. Otherwise the cut-off tail would be read as the next
    // token.
    const char* rest = ReadToken(text, out, 5);
    EXPECT_STREQ(out, "aver");
    EXPECT_EQ(out[5], '#');
    EXPECT_EQ(rest - text, 22);
    EXPECT_EQ(ReadToken(text, out, 0), rest);
    EXPECT_EQ(out[0], 'a');  // nothing written
}

// Stored points: a count, then up, left, right, forward and position.
std::vector<uint8_t> StoredPoints(int32_t count, int written, float x = 1.0f) {
    std::vector<uint8_t> b;
    wld::FieldWriter w(&b);
    w.Bytes(&count, 4);
    for (int i = 0; i < written; ++i) {
        wld::DividerPointRecord r;
        r.up[1] = 1.0f;
        r.position[0] = x * float(i);
        r.position[2] = 3.0f;
        wld::WriteRecord(&b, r);
    }
    return b;
}

class Points : public EnvTest {
protected:
    // False means either that the file did not open or that the picker refused its content.
    bool ReadPoints(const std::vector<uint8_t>& bytes, PointPicker* out) {
        WriteWorld("points.bin", bytes);
        EnvFileStream s;
        if (!s.Open("points.bin", "rb")) return false;
        return out->Read(&s);
    }
};

TEST_F(Points, StoredPointsReadBackAndBadCountsAreRefused) {
    PointPicker p;
    ASSERT_TRUE(ReadPoints(StoredPoints(3, 3), &p));
    ASSERT_EQ(p.Count(), 3);
    EXPECT_EQ(p.Point(2).position.x, 2.0f);
    EXPECT_EQ(p.Point(2).position.z, 3.0f);
    EXPECT_EQ(p.Point(1).up.y, 1.0f);
    EXPECT_EQ(p.Point(1).line_handle, -1);
    std::vector<uint8_t> again;
    p.Write(&again);
    // Byte equality also covers the record fields this test never sets.
    EXPECT_EQ(again, StoredPoints(3, 3));

    // p still holds three points here, so a stored count of 0 must empty it.
    ASSERT_TRUE(ReadPoints(StoredPoints(0, 0), &p));
    EXPECT_EQ(p.Count(), 0);
    EXPECT_EQ(p.MakeSpline(), nullptr);
    ASSERT_TRUE(ReadPoints(StoredPoints(256, 256), &p));
    EXPECT_EQ(p.Count(), 256);
    {
        LogCapture log;
        // All 257 records are present, so it is the limit that refuses them, not a short file. The
        // 256 points of the previous read must be gone as well.
        EXPECT_FALSE(ReadPoints(StoredPoints(257, 257), &p));
        EXPECT_TRUE(log.Has("PointPicker::Read() - 257 points: at most 256 fit.\n"));
    }
    EXPECT_EQ(p.Count(), 0);
    // 5 promises one record more than the four that follow; the points read before the end must
    // not remain.
    for (int32_t bad : {-1, std::numeric_limits<int32_t>::min(), 5}) {
        EXPECT_FALSE(ReadPoints(StoredPoints(bad, 4), &p)) << bad;
        EXPECT_EQ(p.Count(), 0);
    }
}

TEST_F(Points, TheCurveRunsThroughTheEndsAndACopyLeavesMarkerLinesBehind) {
    PointPicker p;
    ASSERT_TRUE(ReadPoints(StoredPoints(3, 3, 10.0f), &p));
    const std::unique_ptr<kit::Spline> curve = p.MakeSpline();
    ASSERT_NE(curve, nullptr);
    EXPECT_EQ(curve->NumControlPoints(), 3);
    KitV3d a, b;
    curve->FindPosition(0.0f, &a, nullptr);
    curve->FindPosition(1.0f, &b, nullptr);
    // The control points lie at x = 0, 10 and 20, and the parameter runs from 0 to 1 over the
    // whole curve.
    EXPECT_FLOAT_EQ(a.x, 0.0f);
    EXPECT_FLOAT_EQ(b.x, 20.0f);

    // A point with a marker line removes it when it goes; its copy does not.
    const KitV3d s{0, 0, 0}, e{1, 1, 1};
    PickedPoint marked;
    marked.line_handle = EnvironmentLineClass()->AddLine(&s, &e);
    ASSERT_EQ(EnvironmentLineClass()->Count(), 1);
    {
        PointPicker owner;
        ASSERT_TRUE(owner.Add(marked));
        PointPicker copy(owner);
        // Only one picker may own a marker. If the copy kept the handle, both would remove it, and
        // the second removal could hit a line that had since taken the slot.
        EXPECT_EQ(copy.Point(0).line_handle, -1);
    }
    EXPECT_EQ(EnvironmentLineClass()->Count(), 0);
    PointPicker full;
    for (int i = 0; i < PointPicker::kMaxPoints; ++i) ASSERT_TRUE(full.Add(PickedPoint{}));
    // Add keeps the same limit of points as Read.
    EXPECT_FALSE(full.Add(PickedPoint{}));
}

}  // namespace
