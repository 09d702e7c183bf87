// vehicle_roles.cpp -- reading a vehicle model's frame tokens into its roles.
#include "models/vehicle_roles.h"

#include <string>

#include "models/frame_tokens.h"
#include "platform/kit/clump.h"
#include "platform/kit/frame.h"
#include "platform/kit/geometry.h"
#include "util/random_draws.h"
#include "world/math_helpers.h"

namespace models {

// Turns the number tokens in a vehicle model's frames into wheels, mounts, crew, gun and muzzles,
// then measures the distances between them. ReadVehicleRoles resets the output, walks the atomics
// for the parts, walks the frame tree below the root for the muzzles, and takes the offsets last,
// since these need what both walks found. Both walks step through a frame's tokens with one
// cursor, so how far a role reads decides which token is taken as the next role.
void VehicleRoles::Reset() {
    wheels.clear();
    turret = gun = nullptr;
    frames[0] = frames[1] = nullptr;
    special_2000 = special_3000 = nullptr;
    crew.clear();
    crew_counted = 0;
    for (int i = 0; i < kMounts; ++i) {
        turret_mounts[i] = MountEntry{};
        // MountEntry{} leaves the target at 0, so the turret's -1.0 has to be written after the
        // entry is replaced.
        turret_mounts[i].target = -1.0f;
        hull_mounts[i] = MountEntry{};
        hull_mounts[i].target = 0.0f;
        hull_muzzle_offsets[i] = turret_muzzle_offsets[i] = {};
    }
    // This array holds eight entries, hull and turret together, so the loop over four mounts above
    // cannot cover it.
    for (kit::V3d& o : mount_muzzle_offsets) o = {};
    turret_flag = false;
    gun_length = 0.0f;
}

namespace {

// A limit of 120 becomes 89, while 90, 360 and negative values pass unchanged.
int32_t Limit(int value) { return value == 360 || value <= 90 ? value : 89; }

// The tokens of one frame with a cursor; numbers are taken only when present.
struct Tokens {
    std::vector<std::string> list;
    size_t at = 0;

    // Tokens that are not whole numbers are consumed and passed over until one parses; false means
    // the list is used up.
    bool Next(int* role) {
        while (at < list.size()) {
            bool ok = false;
            *role = TokenInt(list[at++], &ok);
            if (ok) return true;
        }
        return false;
    }
    // The cursor moves only on success, so a token that does not parse stays for Next to look at.
    bool Int(int* v) {
        if (at >= list.size()) return false;
        bool ok = false;
        const int x = TokenInt(list[at], &ok);
        if (!ok) return false;
        ++at;
        *v = x;
        return true;
    }
    bool Real(float* v) {
        if (at >= list.size()) return false;
        bool ok = false;
        const float x = TokenReal(list[at], &ok);
        if (!ok) return false;
        ++at;
        *v = x;
        return true;
    }
};

void SetMount(MountEntry& e, kit::Frame* frame, Tokens& t) {
    int lo = 0, hi = 0;
    // The entry is written only when both limits are there, and its muzzle is never touched. A
    // later frame with the same role replaces frame and limits.
    if (!t.Int(&lo) || !t.Int(&hi)) return;
    e.frame = frame;
    e.limits[0] = Limit(lo);
    e.limits[1] = Limit(hi);
}

// The roles an atomic's frame gives (all but the muzzles and the two frames).
void AtomicRoles(kit::Atomic* atomic, Tokens& t, VehicleRoles* out) {
    kit::Frame* f = atomic->GetFrame();
    int role = 0;
    while (t.Next(&role)) {
        if (role == 1 || role == 2) {
            float length = 0.0f;
            // The length is read before the count is checked: past the 30th wheel it must still be
            // consumed, or Next would take it for a role.
            if (!t.Real(&length) || int(out->wheels.size()) >= VehicleRoles::kMaxWheels) continue;
            VehicleWheel w;
            w.frame = f;
            w.side = role;
            // Drawn only once the wheel is sure to be kept. A draw for a skipped wheel would shift
            // every later number of the shared generator.
            w.angle = float(counted_kit_random() % 360u);
            w.roll_length = length;
            out->wheels.push_back(w);
        } else if (role == 100) {
            const size_t at = t.at;
            SetMount(out->turret_mounts[0], f, t);
            // An unmoved cursor means no number followed the 100, and such a token names no
            // turret.
            if (t.at != at) out->turret = f;
        } else if (role >= 101 && role <= 103) {
            SetMount(out->turret_mounts[role - 100], f, t);
        } else if (role == 104 || role == 105) {
            SetMount(out->hull_mounts[0], f, t);
        } else if (role >= 106 && role <= 108) {
            // 106 to 108 map to entries 1 to 3, since 104 and 105 share entry 0.
            SetMount(out->hull_mounts[role - 105], f, t);
        } else if (role == 200 || role == 300) {
            out->gun = f;
        } else if (role >= 1500 && role <= 1569) {
            out->crew.push_back(atomic);
        } else if (role == 2000) {
            out->special_2000 = atomic;
        } else if (role == 3000) {
            out->special_3000 = atomic;
        }
    }
}

// The muzzles and further frames below the root.
void FrameRoles(kit::Frame* f, Tokens& t, const MountWeapons& weapons, VehicleRoles* out) {
    int role = 0;
    while (t.Next(&role)) {
        // The token only tells turret from hull. The entry comes from the weapon id after it, so
        // 502 does not mean turret mount 2.
        if ((role >= 500 && role <= 503) || (role >= 505 && role <= 508)) {
            int id = 0;
            if (!t.Int(&id)) continue;
            const int row = weapons.row_of ? weapons.row_of(id) : -1;
            // Mounts without a weapon hold row -1, so an unknown id would otherwise match one of
            // them.
            if (row < 0) continue;
            const bool turret = role <= 503;
            MountEntry* entries = turret ? out->turret_mounts : out->hull_mounts;
            const int32_t* rows = turret ? weapons.turret_rows : weapons.hull_rows;
            for (int i = 0; i < VehicleRoles::kMounts; ++i) {
                // Mounts with the same weapon fill in order: with rows 7, 7, -1, -1 the first
                // muzzle of row 7 goes to entry 0, the second to entry 1, and a third is dropped.
                if (rows[i] != row || entries[i].muzzle) continue;
                entries[i].muzzle = f;
                break;
            }
        } else if (role == 510 || role == 511) {
            out->frames[role - 510] = f;
        }
    }
}

kit::V3d Position(kit::Frame* f) { return f->Ltm().pos; }

}  // namespace

void ReadVehicleRoles(kit::Clump* clump, int vehicle_type, const MountWeapons& weapons, VehicleRoles* out) {
    out->Reset();
    if (!clump) return;
    for (kit::Atomic* a : clump->Atomics()) {
        if (a->GetGeometry() && a->GetGeometry()->GetSkin()) {
            if (vehicle_type == 2) ++out->crew_counted;
            else out->crew.push_back(a);
            continue;
        }
        if (!a->GetFrame()) continue;
        Tokens t{FrameTokens(*a->GetFrame())};
        AtomicRoles(a, t, out);
    }
    kit::Frame* root = clump->GetFrame();
    if (!root) return;
    root->ForHierarchy([&](kit::Frame* f) {
        // Leaves only the root out; the walk goes on to the frames below it.
        if (f == root) return;
        Tokens t{FrameTokens(*f)};
        FrameRoles(f, t, weapons, out);
    });

    const kit::V3d origin = Position(root);
    // For types from 4 up turret_flag stays false and the offsets stay zero, even when a turret
    // frame was found.
    if (vehicle_type < 4) {
        out->turret_flag = out->turret != nullptr;
        for (int i = 0; i < VehicleRoles::kMounts; ++i) {
            if (kit::Frame* m = out->hull_mounts[i].muzzle) out->hull_muzzle_offsets[i] = Position(m) - origin;
            if (kit::Frame* m = out->turret_mounts[i].muzzle; m && out->turret_flag)
                out->turret_muzzle_offsets[i] = Position(m) - origin;
        }
        for (int i = 0; i < 2 * VehicleRoles::kMounts; ++i) {
            // Indexes 0 to 3 are the hull mounts and 4 to 7 the turret mounts, so 5 is turret
            // mount 1.
            const MountEntry& e = i < VehicleRoles::kMounts ? out->hull_mounts[i] : out->turret_mounts[i - 4];
            // Frame and muzzle come from separate walks, so either can be missing; the offset then
            // stays zero.
            if (e.frame && e.muzzle) out->mount_muzzle_offsets[i] = Position(e.muzzle) - Position(e.frame);
        }
    }
    if (out->gun) {
        // The main muzzle is that of mount 0, on the turret if turret_flag is set and on the hull
        // otherwise. Without it the gun length stays 0.
        kit::Frame* muzzle = out->turret_flag ? out->turret_mounts[0].muzzle : out->hull_mounts[0].muzzle;
        if (muzzle) out->gun_length = kit::Length(Position(muzzle) - Position(out->gun));
    }
}

float FrameHeading(kit::Frame* frame) {
    if (!frame) return 0.0f;
    const kit::V3d at = frame->Ltm().at;
    return GetHeading(&at);
}

}  // namespace models
