// light.cpp -- kit lights.
#include "platform/kit/light.h"

#include "platform/kit/world.h"

namespace kit {

// The switch has no default, so a number cast to Type that matches no enumerator falls through to
// nullptr.
Light* Light::Create(Type type) {
    switch (type) {
        case Type::Directional:
        case Type::Ambient:
        case Type::Point:
        case Type::Spot:
        case Type::SoftSpot:
            return new Light(type);
    }
    return nullptr;
}

// Removal comes first, while the object is still whole.
void Light::Destroy() {
    if (world_) world_->RemoveLight(this);
    delete this;
}

}  // namespace kit
