// lines.h -- coloured debug lines drawn over the scene, the control points
// of a divider, and the small token reader of the world's text tables.
//
// LineClass is a pool of 10000 line segments drawn on top of everything
// without a depth test: the diagnostic overlays (the path finder's routes,
// the computer player's control areas) draw with it. A handle is a slot of
// the pool; a freed slot is the next one taken. What was added or coloured
// shows after the next update with a non-zero time step, when the vertex
// array is rebuilt; a frame never draws more than that rebuild wrote.
//
// PointPicker is the ordered list of a divider's control points as the world
// file stores them (at most 256), and the smooth curve through them.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "world/kit_types.h"
#include "world/registry.h"

namespace kit {
class Spline;
}
class EnvFileStream;

struct DebugLine {
    uint8_t active = 0;
    uint8_t visible = 1;  // kept with the line; nothing reads it
    KitV3d start, end;
    int start_color[4] = {255, 255, 255, 255};  // red, green, blue, alpha, 0..255
    int end_color[4] = {255, 255, 255, 255};
};

class LineClass : public Updateable, public Renderable {
public:
    static constexpr int kMaxLines = 10000;

    LineClass();
    ~LineClass() override;

    // A handle 0..9999, or -1 when every line is in use.
    int AddLine(const KitV3d* start, const KitV3d* end);
    // False for a handle outside the pool or a line not in use.
    bool RemoveLine(int handle);
    // Both ends take (r, g, b, a) x 255, each truncated. A handle outside
    // the pool changes nothing.
    void SetColor(int handle, float r, float g, float b, float a);

    void Update(float seconds) override;
    void Render() override;

    int Count() const { return count_; }
    int NextSlot() const { return next_; }
    const DebugLine& Line(int handle) const { return lines_[size_t(handle)]; }
    // Lines the last rebuild wrote into the vertex array (what a frame draws).
    int BuiltCount() const { return built_; }

private:
    struct Vertex {
        float x, y, z;
        uint32_t color;  // 0xAARRGGBB
    };
    void Rebuild();

    std::vector<DebugLine> lines_;
    int count_ = 0;
    int next_ = 0;
    int low_free_ = 0;  // no free slot lies below it
    std::vector<Vertex> vertices_;
    int built_ = 0;
    uint8_t rebuild_ = 1;
};

// One control point as the world file stores it. Only the position is used;
// the four direction vectors travel with it.
struct PickedPoint {
    KitV3d up, left, right, forward;
    KitV3d position;
    int line_handle = -1;  // a marker line of the environment's pool, -1 for none
};

class PointPicker {
public:
    static constexpr int kMaxPoints = 256;

    PointPicker() = default;
    ~PointPicker();
    PointPicker(const PointPicker& other);
    PointPicker& operator=(const PointPicker& other);

    // The stored form: a count, then 60 bytes a point. False, and the list
    // left empty, for a negative count, more than kMaxPoints (with a line on
    // the debug output), or fewer bytes than the count needs.
    bool Read(EnvFileStream* stream);
    // The stored form, appended to out.
    void Write(std::vector<uint8_t>* out) const;

    int Count() const { return int(points_.size()); }
    const PickedPoint& Point(int i) const { return points_[size_t(i)]; }
    // False when the list is full.
    bool Add(const PickedPoint& p);
    // Removes every point (and the marker lines they hold).
    void Clear();

    // The open B-spline with the positions as control points, in order;
    // nullptr for an empty list.
    std::unique_ptr<kit::Spline> MakeSpline() const;

private:
    std::vector<PickedPoint> points_;
};

// Skips white space, then copies one token into out: up to the next white
// space, where a double quote toggles quoting (the quote itself is dropped,
// white space inside quotes is kept) and a NUL or carriage return ends the
// token at once. At most out_size - 1 characters are written, then the NUL;
// the scan goes on to the token's end whatever fits. Returns the position
// after the token (at the white space, NUL or carriage return that ended it).
const char* ReadToken(const char* text, char* out, size_t out_size);
