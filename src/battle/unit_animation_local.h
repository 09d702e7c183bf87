// unit_animation_local.h -- what the unit model files share among
// themselves; nothing outside the unit models includes it.
#pragma once
#include <cstdint>

class soldier;
namespace kit {
class AnimHierarchy;
}

namespace unit_anim {

// A record of the animation database: the record of the clip id, or a
// record of zeros without chain or follow-up for an id outside 0..11999, one
// the animation files did not give, or without a database.
const int32_t* record(int clip);
// The identifier map entry of a clip id (0 for one outside 0..11999).
int identifier_map(int clip);
float stride(const int32_t* record);
// The record's frame count as the timing reads it: 2 for fewer.
int frame_count(const int32_t* record);
bool looping(const int32_t* record);

// Switch model and clip: the clip request c (an id) made current in the
// unit's models.
void switch_model_and_clip(soldier& unit, int clip);
// Blend start when the model stays and the clip changes; returns c.
int start_blend(soldier& unit, int clip);
// The weapon and muzzle nodes of a hierarchy just updated; fires the weapon
// at the clip's event frame.
void update_weapon_node(soldier& unit, kit::AnimHierarchy& h);
// The reactions to the end of a non-looping clip.
void clip_end(soldier& unit);
// Slows the unit in crowded cells and starts the vault over a low wall.
int check_crowding(soldier& unit);

}  // namespace unit_anim
