// truetype.cpp -- the font tables we read and the coverage rasteriser.
#include "hgcontent/truetype.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace content {

namespace {

// Turns the bytes of a TrueType font into grey coverage pictures. Parsing takes over the bytes and
// records where the tables lie; it must succeed before characters are looked up or outlines read,
// because those calls go back to the same bytes through the recorded offsets. Outlines come out as
// contours of curve and control points in font units, with composite glyphs flattened into them.
// The rasteriser maps them to pixels, cuts curves into straight pieces, gathers each piece's
// signed height in a buffer and sums the rows into coverage.
struct Reader {
    const std::vector<uint8_t>& d;
    bool ok = true;
    // Once a read falls outside the data, it and each later read through the same reader yield 0,
    // so a caller can read a group of fields and test ok once. Loops test it too, so that a bad
    // count ends early. The 64-bit positions keep sums of 32-bit offsets from wrapping.
    bool Has(uint64_t at, uint64_t n) {
        if (at + n > d.size()) ok = false;
        return ok;
    }
    uint16_t U16(uint64_t at) { return Has(at, 2) ? uint16_t(d[at] << 8 | d[at + 1]) : 0; }
    int16_t S16(uint64_t at) { return int16_t(U16(at)); }
    uint32_t U32(uint64_t at) {
        return Has(at, 4) ? uint32_t(d[at]) << 24 | uint32_t(d[at + 1]) << 16 | uint32_t(d[at + 2]) << 8 | d[at + 3]
                          : 0;
    }
    uint8_t U8(uint64_t at) { return Has(at, 1) ? d[at] : 0; }
};

// The constant false lets a caller report and return in one statement; a null error pointer just
// drops the text.
bool Fail(std::string* error, const char* text) {
    if (error) *error = text;
    return false;
}

}  // namespace

bool TrueTypeFont::Load(const std::string& path, std::string* error) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return Fail(error, "cannot open the font file");
    std::vector<uint8_t> bytes;
    uint8_t buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) bytes.insert(bytes.end(), buf, buf + n);
    std::fclose(f);
    return Parse(std::move(bytes), error);
}

bool TrueTypeFont::Parse(std::vector<uint8_t> bytes, std::string* error) {
    data_ = std::move(bytes);
    Reader r{data_};
    const int tables = r.U16(4);
    uint32_t head = 0, maxp = 0, hhea = 0, cmap = 0;
    uint32_t cmap_len = 0;
    for (int i = 0; i < tables && r.ok; ++i) {
        // The directory starts after a 12-byte header and has 16 bytes per table, so record 2
        // begins at 44.
        const uint64_t rec = 12 + uint64_t(i) * 16;
        const uint32_t tag = r.U32(rec), off = r.U32(rec + 8), len = r.U32(rec + 12);
        // The sum is made in 64 bits, because a large offset plus length could wrap in 32 and pass
        // the test.
        if (uint64_t(off) + len > data_.size()) return Fail(error, "a font table lies outside the file");
        switch (tag) {
            case 0x68656164: head = off; break;                   // head
            case 0x6D617870: maxp = off; break;                   // maxp
            case 0x68686561: hhea = off; break;                   // hhea
            case 0x636D6170: cmap = off, cmap_len = len; break;   // cmap
            case 0x676C7966: glyf_ = off, glyf_len_ = len; break; // glyf
            case 0x6C6F6361: loca_ = off, loca_len_ = len; break; // loca
            case 0x686D7478: hmtx_ = off, hmtx_len_ = len; break; // hmtx
            default: break;
        }
    }
    // An offset of 0 stands for a table that was not found; the font's own header occupies that
    // place.
    if (!r.ok || !head || !maxp || !hhea || !cmap || !glyf_ || !loca_ || !hmtx_)
        return Fail(error, "not a TrueType font with glyph outlines");
    units_per_em_ = r.U16(head + 18);
    long_loca_ = r.S16(head + 50) != 0;
    num_glyphs_ = r.U16(maxp + 4);
    ascender_ = r.S16(hhea + 4);
    descender_ = r.S16(hhea + 6);
    num_hmetrics_ = r.U16(hhea + 34);
    // The Unicode map of the basic plane.
    const int subtables = r.U16(cmap + 2);
    for (int i = 0; i < subtables && r.ok; ++i) {
        const uint64_t rec = cmap + 4 + uint64_t(i) * 8;
        const int platform = r.U16(rec), encoding = r.U16(rec + 2);
        const uint32_t off = r.U32(rec + 4);
        if (off >= cmap_len) continue;
        // Only format 4 subtables are taken, the layout GlyphIndex walks. When several qualify,
        // the last one wins.
        if (r.U16(cmap + off) == 4 && ((platform == 3 && encoding == 1) || platform == 0)) cmap4_ = cmap + off;
    }
    // A zero metric count is refused here because Outline indexes with the count minus one.
    if (!r.ok || units_per_em_ == 0 || num_hmetrics_ == 0 || !cmap4_) return Fail(error, "font tables are damaged");
    return true;
}

int TrueTypeFont::GlyphIndex(uint32_t cp) const {
    if (cp > 0xFFFF) return 0;
    Reader r{data_};
    const uint32_t segs = r.U16(cmap4_ + 6) / 2;
    // Four parallel arrays of 16-bit values follow each other, with two bytes of padding after the
    // first.
    const uint64_t ends = cmap4_ + 14, starts = ends + segs * 2 + 2, deltas = starts + segs * 2,
                   ranges = deltas + segs * 2;
    for (uint32_t s = 0; s < segs && r.ok; ++s) {
        // Segments are sorted by their end, so the first one ending at or after cp is the only one
        // that can hold it. If that one starts later, cp falls in a gap and has no glyph.
        if (r.U16(ends + s * 2) < cp) continue;
        const uint32_t start = r.U16(starts + s * 2);
        if (start > cp) return 0;
        const uint16_t delta = r.U16(deltas + s * 2), range = r.U16(ranges + s * 2);
        // The sum is meant to wrap at 16 bits: cp 65 with delta 65507 makes 65572, which becomes
        // glyph 36.
        if (range == 0) return uint16_t(cp + delta);
        // The stored range is a byte distance counted from its own slot in the ranges array, hence
        // the slot's address in the sum.
        const uint64_t at = ranges + s * 2 + range + (cp - start) * 2;
        const uint16_t g = r.U16(at);
        // A stored 0 means no glyph and must stay 0, so the delta is added only to other values.
        return r.ok && g ? uint16_t(g + delta) : 0;
    }
    return 0;
}

uint32_t TrueTypeFont::GlyphOffset(int glyph, uint32_t* length) const {
    Reader r{data_};
    uint32_t a, b;
    if (long_loca_) {
        a = r.U32(loca_ + uint64_t(glyph) * 4);
        b = r.U32(loca_ + uint64_t(glyph) * 4 + 4);
    } else {
        // The short form stores half the offset, so 150 means byte 300. In both forms a glyph ends
        // where the next entry begins.
        a = uint32_t(r.U16(loca_ + uint64_t(glyph) * 2)) * 2;
        b = uint32_t(r.U16(loca_ + uint64_t(glyph) * 2 + 2)) * 2;
    }
    if (!r.ok || b < a || b > glyf_len_) {
        *length = 0;
        return 0;
    }
    *length = b - a;
    return glyf_ + a;
}

bool TrueTypeFont::Outline(int glyph, GlyphOutline* out) const {
    *out = GlyphOutline{};
    if (glyph < 0 || glyph >= num_glyphs_) return false;
    Reader r{data_};
    // Glyphs past the last full metric record share that record's advance.
    const int metric = std::min(glyph, num_hmetrics_ - 1);
    out->advance = r.U16(hmtx_ + uint64_t(metric) * 4);
    if (!r.ok) return false;
    return OutlineAt(glyph, 0, out);
}

bool TrueTypeFont::OutlineAt(int glyph, int depth, GlyphOutline* out) const {
    // The depth limit ends composites that refer to themselves, directly or in a ring.
    if (depth > 4 || glyph < 0 || glyph >= num_glyphs_) return false;
    uint32_t length = 0;
    const uint32_t at = GlyphOffset(glyph, &length);
    if (length == 0) return true;  // a blank glyph
    Reader r{data_};
    const int contours = r.S16(at);
    // A negative count marks a composite. The box is taken from the outermost glyph alone, so
    // parts don't overwrite it.
    if (depth == 0) {
        out->x_min = r.S16(at + 2);
        out->y_min = r.S16(at + 4);
        out->x_max = r.S16(at + 6);
        out->y_max = r.S16(at + 8);
    }
    if (contours >= 0) {
        std::vector<int> ends(static_cast<size_t>(contours));
        for (int i = 0; i < contours; ++i) ends[size_t(i)] = r.U16(at + 10 + uint64_t(i) * 2);
        // The contour ends are the indices of their last points, so the final one plus one is the
        // point count: ends 3 and 7 mean 8 points.
        const int points = contours ? ends.back() + 1 : 0;
        uint64_t p = at + 10 + uint64_t(contours) * 2;
        p += 2 + r.U16(p);  // skip the instructions
        std::vector<uint8_t> flags;
        while (int(flags.size()) < points && r.ok) {
            const uint8_t f = r.U8(p++);
            flags.push_back(f);
            // Bit 8 says that the next byte counts further copies of this flag. The bound on
            // points stops a repeat from running past the outline.
            if (f & 8) {
                const int repeat = r.U8(p++);
                for (int k = 0; k < repeat && int(flags.size()) < points; ++k) flags.push_back(f);
            }
        }
        std::vector<OutlinePoint> pts(static_cast<size_t>(points));
        int v = 0;
        for (int i = 0; i < points && r.ok; ++i) {
            const uint8_t f = flags[size_t(i)];
            // Coordinates are steps from the previous point. Bit 2 means a one-byte step whose
            // sign is bit 16; without bit 2, bit 16 means no change and its absence a signed
            // two-byte step. The y pass does the same with bits 4 and 32, and must come second
            // because all x steps are stored first.
            if (f & 2) v += (f & 16) ? r.U8(p++) : -int(r.U8(p++));
            else if (!(f & 16)) v += r.S16(p), p += 2;
            pts[size_t(i)].x = float(v);
            pts[size_t(i)].on_curve = f & 1;
        }
        v = 0;
        for (int i = 0; i < points && r.ok; ++i) {
            const uint8_t f = flags[size_t(i)];
            if (f & 4) v += (f & 32) ? r.U8(p++) : -int(r.U8(p++));
            else if (!(f & 32)) v += r.S16(p), p += 2;
            pts[size_t(i)].y = float(v);
        }
        // The flags may be shorter than the point count after a failed read, so nothing is built
        // from them until this test has passed.
        if (!r.ok || p > uint64_t(at) + length) return false;
        int first = 0;
        for (int e : ends) {
            // The ends must rise and stay below the point count, or the iterator ranges below
            // would be invalid.
            if (e < first || e >= points) return false;
            out->contours.emplace_back(pts.begin() + first, pts.begin() + e + 1);
            first = e + 1;
        }
        return true;
    }
    // A composite: parts of other glyphs, moved and scaled.
    uint64_t p = at + 10;
    for (;;) {
        const uint16_t flags = r.U16(p), part = r.U16(p + 2);
        p += 4;
        float dx, dy;
        if (flags & 1) dx = r.S16(p), dy = r.S16(p + 2), p += 4;
        else dx = float(int8_t(r.U8(p))), dy = float(int8_t(r.U8(p + 1))), p += 2;
        if (!(flags & 2)) dx = dy = 0;  // point matching is not used by our fonts
        float a = 1, b = 0, c = 0, d = 1;
        // Scales are signed fixed-point numbers with 14 fraction bits, so 8192 means 0.5. At most
        // one of the three forms is read, and p moves past just that one.
        if (flags & 8) a = d = r.S16(p) / 16384.0f, p += 2;
        else if (flags & 0x40) a = r.S16(p) / 16384.0f, d = r.S16(p + 2) / 16384.0f, p += 4;
        else if (flags & 0x80)
            a = r.S16(p) / 16384.0f, b = r.S16(p + 2) / 16384.0f, c = r.S16(p + 4) / 16384.0f,
            d = r.S16(p + 6) / 16384.0f, p += 8;
        if (!r.ok) return false;
        GlyphOutline sub;
        // Each part gets an outline of its own, so this level's transform touches only that part's
        // points; nested parts arrive already transformed by theirs.
        if (!OutlineAt(part, depth + 1, &sub)) return false;
        for (Contour& contour : sub.contours) {
            for (OutlinePoint& pt : contour) {
                const float x = pt.x * a + pt.y * c + dx, y = pt.x * b + pt.y * d + dy;
                pt.x = x;
                pt.y = y;
            }
            out->contours.push_back(std::move(contour));
        }
        if (!(flags & 0x20)) break;
    }
    return r.ok;
}

namespace {

// Signed-area accumulation: each edge adds, to the pixels it crosses and the
// one right of them, the part of its height that lies left of each pixel's
// right edge; a running sum along a row then gives every pixel's coverage.
class Accumulator {
public:
    // Each row has two spare cells, because an edge clamped to x = w still writes to cells w and w
    // + 1.
    Accumulator(int w, int h) : w_(w), h_(h), acc_(size_t(w + 2) * size_t(h), 0.0f) {}

    void Line(float x0, float y0, float x1, float y1) {
        // A horizontal edge covers no height, and skipping it keeps the slope below from dividing
        // by zero.
        if (y0 == y1) return;
        float dir = 1.0f;
        if (y0 > y1) {
            std::swap(x0, x1);
            std::swap(y0, y1);
            dir = -1.0f;
        }
        const float dxdy = (x1 - x0) / (y1 - y0);
        const int row_first = std::max(0, int(std::floor(y0)));
        const int row_end = std::min(h_, int(std::ceil(y1)));
        for (int row = row_first; row < row_end; ++row) {
            // The edge is cut at row borders: from y 1.25 to 3.5 it gives rows 1, 2 and 3 heights
            // of 0.75, 1 and 0.5.
            const float top = std::max(float(row), y0), bottom = std::min(float(row + 1), y1);
            if (bottom <= top) continue;
            const float xa = x0 + (top - y0) * dxdy, xb = x0 + (bottom - y0) * dxdy;
            Span(row, std::min(xa, xb), std::max(xa, xb), (bottom - top) * dir);
        }
    }

    std::vector<uint8_t> Coverage() const {
        std::vector<uint8_t> out(size_t(w_) * size_t(h_));
        for (int y = 0; y < h_; ++y) {
            float sum = 0.0f;
            for (int x = 0; x < w_; ++x) {
                sum += acc_[size_t(y) * size_t(w_ + 2) + size_t(x)];
                // The absolute value makes the result independent of the contours' direction.
                // Opposed contours cancel to leave holes, and the limit of 1 keeps overlapping
                // ones from exceeding full coverage.
                const float c = std::min(1.0f, std::fabs(sum));
                out[size_t(y) * size_t(w_) + size_t(x)] = uint8_t(int(c * 255.0f + 0.5f));
            }
        }
        return out;
    }

private:
    // One row's piece of an edge from xl to xr (xl <= xr) with signed height d.
    void Span(int row, float xl, float xr, float d) {
        float* a = &acc_[size_t(row) * size_t(w_ + 2)];
        // An edge left of the picture is pulled to x 0 rather than dropped, since its height still
        // counts for the pixels to its right.
        xl = std::clamp(xl, 0.0f, float(w_));
        xr = std::clamp(xr, 0.0f, float(w_));
        const int il = int(std::floor(xl));
        if (int(std::floor(xr)) == il || xr - xl < 1e-6f) {
            // Within one pixel: the area right of the edge's mean x.
            const float mid = (xl + xr) * 0.5f - float(il);
            // A mean position of 0.25 puts 0.75 of d here and 0.25 in the next cell, so the
            // running sum reaches the whole of d from there on.
            a[il] += d * (1.0f - mid);
            a[il + 1] += d * mid;
            return;
        }
        // Across several pixels: each pixel receives the change in the
        // coverage the edge leaves at its right, over the pixel before.
        const float slope = 1.0f / (xr - xl);
        const int ir = int(std::floor(xr));
        float previous = 0.0f;
        for (int i = il; i <= ir + 1; ++i) {
            const float value = PixelShare(i, xl, xr, slope);
            // The differences add up to d over the span. From 0.5 to 1.5 the shares are 0.125,
            // 0.875 and 1, so the cells receive 0.125, 0.75 and 0.125 of d.
            a[i] += d * (value - previous);
            previous = value;
        }
    }

    // Of an edge spanning xl..xr, the coverage (0..1) it gives to pixel i:
    // the mean over the pixel of the fraction of the edge lying left of x.
    static float PixelShare(int i, float xl, float xr, float slope) {
        const float p0 = float(i), p1 = float(i + 1);
        // integral over [p0, p1] of clamp((x - xl) * slope, 0, 1) dx
        auto integral_to = [&](float x) {
            if (x <= xl) return 0.0f;
            if (x >= xr) return 0.5f * (xr - xl) + (x - xr);
            const float t = x - xl;
            return 0.5f * t * t * slope;
        };
        return integral_to(p1) - integral_to(p0);
    }

    int w_, h_;
    std::vector<float> acc_;
};

}  // namespace

std::vector<uint8_t> RasteriseOutline(const GlyphOutline& outline, float scale, float origin_x, float baseline,
                                      int width, int height) {
    Accumulator acc(width, height);
    auto map = [&](const OutlinePoint& p, float* x, float* y) {
        *x = origin_x + p.x * scale;
        *y = baseline - p.y * scale;
    };
    for (const Contour& contour : outline.contours) {
        const size_t n = contour.size();
        if (n < 2) continue;
        // Start on a point on the curve (or the midpoint of two control points).
        size_t first = 0;
        while (first < n && !contour[first].on_curve) ++first;
        float sx, sy;
        // With no point on the curve, the midpoint of points 0 and 1 becomes the start. The walk
        // then begins at point 1 and ends with point 0 as the pending control.
        if (first == n) {
            OutlinePoint mid{(contour[0].x + contour[1].x) * 0.5f, (contour[0].y + contour[1].y) * 0.5f, true};
            map(mid, &sx, &sy);
            first = 0;
        } else {
            map(contour[first], &sx, &sy);
        }
        float px = sx, py = sy;
        bool have_control = false;
        float cx = 0, cy = 0;
        auto quad_to = [&](float qx, float qy, float ex, float ey) {
            // Enough straight pieces that each strays under a tenth of a pixel.
            const float ddx = px - 2 * qx + ex, ddy = py - 2 * qy + ey;
            const float dev = std::sqrt(ddx * ddx + ddy * ddy);
            // With n pieces the curve strays at most dev / (4 n n) from its chords. A dev of 10
            // gives 6 pieces and about 0.07 pixels; the cap of 16 keeps to a tenth up to a dev of
            // about 102.
            const int steps = std::clamp(int(std::sqrt(dev * 2.5f)) + 1, 1, 16);
            float lx = px, ly = py;
            for (int s = 1; s <= steps; ++s) {
                const float t = float(s) / float(steps), u = 1.0f - t;
                const float x = u * u * px + 2 * u * t * qx + t * t * ex;
                const float y = u * u * py + 2 * u * t * qy + t * t * ey;
                acc.Line(lx, ly, x, y);
                lx = x;
                ly = y;
            }
            px = ex;
            py = ey;
        };
        // Running to n inclusive comes back to the starting point, which closes the contour.
        for (size_t k = 1; k <= n; ++k) {
            const OutlinePoint& pt = contour[(first + k) % n];
            float x, y;
            map(pt, &x, &y);
            if (pt.on_curve) {
                if (have_control) quad_to(cx, cy, x, y);
                else acc.Line(px, py, x, y), px = x, py = y;
                have_control = false;
            } else if (have_control) {
                // Two control points in a row imply a curve point midway between them: the first
                // curve ends there and the second control stays pending.
                const float mx = (cx + x) * 0.5f, my = (cy + y) * 0.5f;
                quad_to(cx, cy, mx, my);
                cx = x;
                cy = y;
            } else {
                cx = x;
                cy = y;
                have_control = true;
            }
        }
        // A control is still pending here only when the contour had no point on the curve; its
        // last piece runs back to the computed start.
        if (have_control) quad_to(cx, cy, sx, sy);
        else if (px != sx || py != sy) acc.Line(px, py, sx, sy);
    }
    return acc.Coverage();
}

}  // namespace content
