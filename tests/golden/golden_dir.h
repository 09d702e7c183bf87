// golden_dir.h -- where the pinned golden runs live.
#pragma once
#include <string>

namespace golden_files {

inline const std::string kDir = std::string(HG_SOURCE_DIR) + "/tests/golden/battle";

}  // namespace golden_files
