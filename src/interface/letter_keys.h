// letter_keys.h -- DirectInput codes of the letters the camera and the
// order keys share.
#pragma once

namespace letter_key {

inline constexpr int kA = 0x1E, kS = 0x1F, kD = 0x20;

}  // namespace letter_key
