// vehicles_gen.cpp -- vehicles.
#include "hgcontent/models_gen.h"

namespace models_gen {

bool WriteVehicles(const std::string&) { return true; }
std::vector<std::string> VehicleModelFiles() { return {}; }

}  // namespace models_gen
