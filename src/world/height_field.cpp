// height_field.cpp -- the height grid and the height under a point.
#include "world/height_field.h"

#include <algorithm>

#include "world/env_stream.h"
#include "world/world_format.h"

bool HeightFieldClass::Read(EnvFileStream* stream) {
    Clear();
    wld::HeightFieldRecord r;
    if (!wld::ReadRecord(stream, &r)) return false;
    if (r.width < 0 || r.depth < 0 || int64_t(r.width) * r.depth > stream->Remaining() / 4) return false;
    std::vector<float> heights(size_t(r.width) * size_t(r.depth));
    if (!stream->Read(heights.data(), int64_t(heights.size()) * 4)) return false;
    return Set(r.width, r.depth, std::move(heights));
}

bool HeightFieldClass::Set(int width, int depth, std::vector<float> heights) {
    Clear();
    if (width < 0 || depth < 0 || heights.size() != size_t(width) * size_t(depth)) return false;
    width_ = width;
    depth_ = depth;
    count_ = width * depth;
    heights_ = std::move(heights);
    return true;
}

void HeightFieldClass::Clear() {
    width_ = depth_ = count_ = 0;
    heights_.clear();
    heights_.shrink_to_fit();
}

namespace {

// The cell index of a grid coordinate, truncated toward zero and clamped to
// [0, last]; sets *clamped when it had to clamp. The float is compared before
// it is converted, so that no value (NaN and infinities included) overflows.
int CellIndex(float g, int last, bool* clamped) {
    if (!(g < float(last + 1))) {
        *clamped = true;
        return last;
    }
    if (!(g > -1.0f)) {
        *clamped = true;
        return 0;
    }
    return int(g);
}

}  // namespace

bool HeightFieldClass::GetHeight(float x, float z, float* out) const {
    if (width_ < 2 || depth_ < 2) {
        *out = 0.0f;
        return false;
    }
    const float gx = x * 0.1f;
    const float gz = z * 0.1f;
    bool clamped = false;
    const int ci = CellIndex(gx, width_ - 2, &clamped);
    const int cj = CellIndex(gz, depth_ - 2, &clamped);
    const float fx = gx - float(ci);
    const float fz = gz - float(cj);
    const float* row0 = heights_.data() + size_t(cj) * size_t(width_);
    const float* row1 = row0 + width_;
    const float h00 = row0[ci], h10 = row0[ci + 1];
    const float h01 = row1[ci], h11 = row1[ci + 1];
    float h;
    if (fz > fx) h = h00 + fz * (h01 - h00) + fx * (h11 - h01);
    else h = h00 + fx * (h10 - h00) + fz * (h11 - h10);
    *out = h;
    return !clamped;
}

float* HeightFieldClass::Cell(int i, int j) {
    if (heights_.empty()) return nullptr;
    i = std::clamp(i, 0, width_ - 1);
    j = std::clamp(j, 0, depth_ - 1);
    return &heights_[size_t(i) + size_t(width_) * size_t(j)];
}
