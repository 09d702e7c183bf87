// kit_types.h -- the 3D kit's vector and matrix as the world's helpers use
// them: the kit's own types (the matrix's rows each followed by a word).
#pragma once
#include "platform/kit/math.h"

using KitV3d = kit::V3d;
using KitMatrix = kit::Matrix;
