// video_folder.cpp
#include "util/video_folder.h"

namespace {
// Keeps the video folder, trailing separator included, because Open appends names directly.
std::string g_video_folder = "Videos\\";
}

void SetVideoFolder(const std::string& folder) { g_video_folder = folder; }
const std::string& VideoFolder() { return g_video_folder; }
