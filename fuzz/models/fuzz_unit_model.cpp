// Any bytes as a unit's model image: the skin and face rewrite (infantry and
// kind 1, a variant and a face from the first byte) writes nothing outside
// the image; what reads as a model then gives its vehicle roles without
// reading outside the model.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "models/clump_stream.h"
#include "models/plugins.h"
#include "models/unit_model_files.h"
#include "models/vehicle_roles.h"
#include "platform/kit/clump.h"
#include "platform/kit/engine.h"
#include "platform/msgbox.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = [] {
        platform::SetDebugHook([](const char*) {});
        return kit::EngineInit() && models::AttachModelPlugins();
    }();
    if (!ready) std::abort();
    if (size < 1) return 0;
    const uint8_t how = data[0];
    models::SkinRewrite rewrite;
    rewrite.every_skin = how & 1;
    rewrite.side = (how >> 1) & 1;
    rewrite.variant = (how >> 2) % 10;
    rewrite.skin = char('0' + how % 6);
    rewrite.face = models::FaceText(how);
    // The image: the file and its 20 spare bytes; the entry as a cache keeps it.
    models::MemoryBlock image{std::vector<uint8_t>(data + 1, data + size)};
    const size_t file_size = image.bytes.size();
    image.bytes.resize(file_size + models::kImageSlack, 0);
    models::SkinOffsetCache::Entry entry;
    models::RewriteSkinAndFace(entry, image.bytes, file_size, rewrite);
    rewrite.variant = (rewrite.variant + 3) % 10;
    models::RewriteSkinAndFace(entry, image.bytes, file_size, rewrite);
    if (image.bytes.size() != file_size + models::kImageSlack) std::abort();
    kit::Clump* clump = models::read_dff_from_memory(&image, false);
    if (!clump) return 0;
    models::MountWeapons weapons;
    for (int i = 0; i < 4; ++i) weapons.hull_rows[i] = weapons.turret_rows[i] = i;
    weapons.row_of = [](int id) { return id >= 0 && id < 4 ? id : -1; };
    models::VehicleRoles roles;
    models::ReadVehicleRoles(clump, how % 7, weapons, &roles);
    if (roles.wheels.size() > size_t(models::VehicleRoles::kMaxWheels)) std::abort();
    clump->Destroy();
    return 0;
}
