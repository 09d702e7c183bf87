// pictures.cpp -- BMP files with companions, the fade and the cursor.
#include "hgcontent/pictures.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "hgcontent/marks.h"
#include "hgcontent/table_writer.h"
#include "platform/kit/image.h"
#include "platform/paths.h"

namespace content::pictures {

// WriteBmp sends picture bytes through here as well, so the write must leave zero and line-end
// bytes as they are.
bool WriteText(const std::string& path, const std::string& text) { return WriteTextFile(path, text); }

bool WriteBmp(const std::string& path, const Picture& picture) {
    // Noted before the file is written, so a picture is noted even when its write then fails.
    NoteWritten(path, picture);
    kit::Image img;
    img.width = picture.width;
    img.height = picture.height;
    img.pixels.resize(picture.pixels.size());
    // Picture leaves the top byte zero; the image gets full alpha there.
    for (size_t i = 0; i < picture.pixels.size(); ++i) img.pixels[i] = 0xFF000000u | picture.pixels[i];
    const std::vector<uint8_t> bytes = kit::WriteBmp24(img);
    return WriteText(path, std::string(bytes.begin(), bytes.end()));
}

Picture HalfSize(const Picture& p) {
    // An odd last row or column is dropped: a width of 5 gives 2, made from columns 0 to 3. A side
    // of 1 stays 1.
    Picture half(std::max(1, p.width / 2), std::max(1, p.height / 2));
    for (int y = 0; y < half.height; ++y) {
        for (int x = 0; x < half.width; ++x) {
            uint32_t sum[3] = {};
            for (int k = 0; k < 4; ++k) {
                // The low bit of k picks the column and the high bit the row. The limits matter
                // when a side is 1 pixel: the same pixel is then counted twice, and the mean still
                // divides by four.
                const int sx = std::min(p.width - 1, x * 2 + (k & 1)), sy = std::min(p.height - 1, y * 2 + (k >> 1));
                const uint32_t c = p.pixels[size_t(sy) * size_t(p.width) + size_t(sx)];
                sum[0] += c >> 16 & 255u, sum[1] += c >> 8 & 255u, sum[2] += c & 255u;
            }
            // Adding 2 before dividing by 4 rounds to nearest: a sum of 6 gives 2, where plain
            // division gives 1.
            half.At(x, y) = (sum[0] + 2) / 4 << 16 | (sum[1] + 2) / 4 << 8 | (sum[2] + 2) / 4;
        }
    }
    return half;
}

// Stops at the first failed write and leaves the files already written. The mask gets no halved
// levels.
bool WritePictureSet(const std::string& base, const Picture& picture, const Picture* mask, int mip_levels) {
    if (!WriteBmp(base + ".bmp", picture)) return false;
    if (mask && !WriteBmp(base + "MASK.bmp", *mask)) return false;
    Picture level = picture;
    for (int n = 2; n <= mip_levels; ++n) {
        // Each level is made from the one before: 1024 x 768 gives 512 x 384 as _MIP2 and 256 x
        // 192 as _MIP3.
        level = HalfSize(level);
        if (!WriteBmp(base + "_MIP" + std::to_string(n) + ".bmp", level)) return false;
    }
    return true;
}

Picture BlackFade() { return Picture(1024, 768); }

Picture BayonetCursor() {
    constexpr int kW = 22, kH = 44;
    // The blade runs from the point (the hot spot) down and right to the
    // guard; the grip and the pommel follow on the same axis.
    const float tx = 0.5f, ty = 0.5f;
    const float ax = 10.0f, ay = 30.0f;
    const float len = std::sqrt(ax * ax + ay * ay);
    const float dx = ax / len, dy = ay / len;  // along the axis
    const float nx = -dy, ny = dx;             // across it
    // Each limit is a distance from the point along the axis, so they must rise: 27, 29.5, 39 and
    // 41.5.
    const float blade = 27.0f, guard = blade + 2.5f, grip = guard + 9.5f, pommel = grip + 2.5f;
    enum Part { kNone, kSteel, kEdge, kGuard, kWood, kPommel };
    auto part_at = [&](int x, int y) {
        const float px = float(x) + 0.5f - tx, py = float(y) + 0.5f - ty;
        // Projects the pixel centre on the axis: t is the distance from the point, s the signed
        // distance to the side.
        const float t = px * dx + py * dy, s = px * nx + py * ny;
        if (t < 0.0f) return kNone;
        if (t <= blade) {
            // The half width grows from 0.35 at the point to its full 2.6 at t = 11.25.
            const float half = std::min(2.6f, 0.35f + t * 0.2f);
            if (std::fabs(s) > half) return kNone;
            return s > half - 1.0f ? kEdge : kSteel;
        }
        if (t <= guard) return std::fabs(s) <= 5.0f ? kGuard : kNone;
        if (t <= grip) return std::fabs(s) <= 2.2f ? kWood : kNone;
        if (t <= pommel) return std::fabs(s) <= 2.8f ? kPommel : kNone;
        return kNone;
    };
    Picture p(kW, kH);
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            const float t = (float(x) + 0.5f - tx) * dx + (float(y) + 0.5f - ty) * dy;
            switch (part_at(x, y)) {
                case kSteel: {
                    // Brightens from 150 at the point to 215 at t = 26. The cap also keeps v + 14
                    // within one byte.
                    const uint32_t v = uint32_t(std::clamp(150.0f + t * 2.5f, 0.0f, 215.0f));
                    p.At(x, y) = v << 16 | (v + 6) << 8 | (v + 14);
                    break;
                }
                case kEdge: p.At(x, y) = 0xF2F4F8; break;
                case kGuard: p.At(x, y) = 0x5A5E66; break;
                case kWood: p.At(x, y) = ((x + y) % 3 == 0) ? 0x5C3A1E : 0x7A4E28; break;
                case kPommel: p.At(x, y) = 0x8A8E96; break;
                case kNone: break;
            }
        }
    }
    // A dark rim keeps the cursor visible on light and dark screens alike;
    // it is not black, which is transparent.
    Picture out = p;
    // Reads p and writes out; testing out instead would let new rim pixels spread the rim further.
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            if (p.At(x, y)) continue;
            bool near = false;
            for (int k = 0; k < 9 && !near; ++k) {
                const int qx = x + k % 3 - 1, qy = y + k / 3 - 1;
                // The bounds are tested before At, which does no checking of its own.
                near = qx >= 0 && qy >= 0 && qx < kW && qy < kH && p.At(qx, qy) != 0;
            }
            if (near) out.At(x, y) = 0x282828;
        }
    }
    return out;
}

bool WritePictures(const std::string& out) {
    // The folders must exist before the pictures are written, and the first failure skips the
    // rest.
    return platform::MakeFolders(out + "/menus/common") && WriteBmp(out + "/menus/common/blackfade.bmp", BlackFade()) &&
           WriteBmp(out + "/menus/bayonet_cursor.bmp", BayonetCursor());
}

}  // namespace content::pictures
