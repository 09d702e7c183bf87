// golden_dir.h -- where the pinned golden runs live. The golden tests share
// this one name: compiled several sources to a unit, a copy of their own in
// each would meet the others'.
#pragma once
#include <string>

namespace golden_files {

inline const std::string kDir = std::string(HG_SOURCE_DIR) + "/tests/golden/battle";

}  // namespace golden_files
