// video_folder.h -- where the videos are, chosen at start-up from the install
// settings: "Videos\" below the install folder, or the CD drive's "\Videos\".
#pragma once
#include <string>

void SetVideoFolder(const std::string& folder);
const std::string& VideoFolder();
