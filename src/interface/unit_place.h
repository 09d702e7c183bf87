// unit_place.h -- where a unit's model stands and faces, as the interface
// draws and aims from it: its model instance's, or, before a model is
// loaded, the unit's own.
#pragma once
#include "battle/soldier.h"
#include "battle/unit_models.h"
#include "platform/mathf.h"
#include "world/kit_types.h"

inline KitV3d UnitModelPosition(const soldier& u) {
    if (u.models)
        if (const ClumpWrapperClass* model = u.models->instance()) return model->GetPosition();
    return {u.position[0], u.position[1], u.position[2]};
}

// The unit vector of the model's heading on the ground.
inline KitV3d UnitModelForward(const soldier& u) {
    if (u.models)
        if (const ClumpWrapperClass* model = u.models->instance()) return model->GetForward();
    return {hgm::sin(u.heading), 0.0f, -hgm::cos(u.heading)};
}
