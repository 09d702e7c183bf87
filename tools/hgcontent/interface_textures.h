// interface_textures.h -- the battlefield overlays' pictures: the order
// arrows, the unit markers with their masks, blood marks, the vehicle
// shadow and the crater and scorch decals, in the full- and low-detail
// Interface folders.
#pragma once
#include <string>
#include <vector>

namespace interface_textures {

// Every file name written (without folder or extension), for the tests.
std::vector<std::string> FileNames();
bool WriteInterfaceTextures(const std::string& out);

}  // namespace interface_textures
