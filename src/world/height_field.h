// height_field.h -- the ground the battle stands on.
//
// A regular grid of heights, one every 10 world units along x and z:
// point (i, j) lies at (10 i, 10 j) and is element i + width x j. Units,
// shells, effects, trees, dividers and the camera all ask it for the height
// under a point. The drawn terrain is a separate mesh.
#pragma once
#include <cstdint>
#include <vector>

class EnvFileStream;

class HeightFieldClass {
public:
    // Frees what it held, then reads width, depth and the heights; false,
    // and empty, when the sizes are negative or the bytes are not there.
    bool Read(EnvFileStream* stream);
    // Takes heights directly (width x depth values, row by row).
    bool Set(int width, int depth, std::vector<float> heights);
    void Clear();

    // The height at (x, z) on the plane of the cell's triangle, in single
    // precision. False when the point lay off the grid (the edge cell's plane
    // extended then), or with no usable grid (height 0).
    bool GetHeight(float x, float z, float* out) const;
    // The height of point (i, j), i and j clamped into the grid; nullptr
    // while no heights are loaded.
    float* Cell(int i, int j);

    int Width() const { return width_; }
    int Depth() const { return depth_; }
    int Count() const { return count_; }
    const std::vector<float>& Heights() const { return heights_; }

private:
    int width_ = 0;
    int depth_ = 0;
    int count_ = 0;
    std::vector<float> heights_;
};
