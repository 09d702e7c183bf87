// scenery_gen.cpp -- scenery.
#include "hgcontent/models_gen.h"

namespace models_gen {

bool WriteScenery(const std::string&) { return true; }
std::vector<std::string> SceneryModelFiles() { return {}; }
std::vector<std::string> SceneryClipFiles() { return {}; }

}  // namespace models_gen
