// small_utils.h -- a random order of indices, placing a matrix on a spline
// and the program's version text.
#pragma once
#include <string>

namespace kit {
class Spline;
struct Matrix;
}  // namespace kit

// The shared permutation buffer's size.
inline constexpr int kPermutationMax = 500;

// Fills the first n entries of the shared 500-entry buffer with 0 .. n-1 in
// random order, drawing each entry as rand() % n and drawing again on an index
// already used, so the draws follow the lockstep generator. n <= 0 leaves the
// buffer as it is; so does n > 500, which would overrun it. Returns the buffer.
int* random_permutation(int n);

// The matrix at `position` (0..1) along the spline, with a smooth path and
// the up vector (0, 1, 0): its at-axis runs along the path. 0 (the matrix
// untouched) without a matrix or a spline, else 1. Units that follow a path
// stand where this puts them, so it is battle state.
int PlaceOnSpline(kit::Matrix* matrix, const kit::Spline* spline, float position);

// "Hedgerow Version 1.01": string-table text 1, a blank, major 1, ".0", minor 1.
// Built once at start-up (the string table must not be read during static
// initialisation).
void BuildVersionText();
const std::string& VersionText();
