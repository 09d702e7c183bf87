// The effect-script driver.
#include "effect_script.h"

#include <cstdarg>
#include <cstdio>
#include <map>
#include <sstream>

#include "platform/kit/frame.h"
#include "recording_link.h"
#include "util/random_draws.h"
#include "world/effects/dirt_kickup.h"
#include "world/effects/grenade_explosions.h"
#include "world/effects/muzzle_flashes.h"
#include "world/effects/projectiles.h"
#include "world/effects/tracers.h"
#include "world/environment.h"
#include "world/registry.h"
#include "world_rig.h"

namespace worldtest {

namespace {

// Appends one formatted piece to the dump. The buffer holds 511 characters and a terminator, and
// vsnprintf cuts what goes past that, so a new dump line must fit or it loses its tail and its
// newline.
void Add(std::string* out, const char* format, ...) {
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    *out += text;
}

// Nine significant digits tell any two different floats apart, so equal dumps mean equal values
// and not just close ones. The string is a temporary: its c_str() lasts to the end of the Add()
// call it is passed to.
std::string V(const KitV3d& v) {
    char text[96];
    std::snprintf(text, sizeof text, "(%.9g,%.9g,%.9g)", v.x, v.y, v.z);
    return text;
}

// A gun model: a root frame the script moves and a muzzle frame ahead of it.
struct Gun {
    Gun() {
        root = kit::Frame::Create();
        muzzle = kit::Frame::Create();
        root->AddChild(muzzle);
        // The offset is in the root's own space, so the muzzle turns and moves with the root and
        // Place() never has to touch it.
        muzzle->SetModelling(kit::Translation({0.0f, 1.2f, 0.6f}));
    }
    ~Gun() {
        // The flash commands hand out the muzzle frame, so the flashes are dropped before the
        // frames are destroyed. The gun is a local of RunEffectScript(), so this runs on each way
        // out, a line that fails included.
        ForgetMuzzleFlashesOf(root);
        root->DestroyHierarchy();
    }
    void Place(const KitV3d& at, float heading_degrees) {
        // Turn first, then move: the gun spins about its own origin and lands on the given point.
        // The other order would swing that point around the world's origin. SetModelling() gets a
        // fresh matrix, so a placement does not add to the last one.
        kit::Matrix m = kit::Rotation({0.0f, 1.0f, 0.0f}, heading_degrees);
        kit::Apply(&m, kit::Translation(at), kit::Combine::PostConcat);
        root->SetModelling(m);
    }
    kit::Frame* root;
    kit::Frame* muzzle;
};

// Runs one command, with the stream already past the tick and the command word. Missing numbers
// read as 0 and leave the stream failed, and that is looked at only at the end, so a short line
// such as "dirt 1 2" still adds its kickup before it returns false.
bool Run(std::istringstream& in, const std::string& command, float* seconds, Gun* gun) {
    auto f = [&] {
        float v = 0.0f;
        in >> v;
        return v;
    };
    auto i = [&] {
        int v = 0;
        in >> v;
        return v;
    };
    // An argument the line may leave out: false when it is not there.
    auto optional = [&](auto* v) {
        if (in.fail()) return false;  // an argument before it was missing
        if (in >> *v) return true;
        // Running out of line is fine for an optional argument, so the fail bit is taken back and
        // the check at the end passes. A word that is no number leaves the line failed.
        if (in.eof() && !in.bad()) in.clear(std::ios::eofbit);
        return false;
    };
    if (command == "seconds") {
        *seconds = f();
    } else if (command == "dirt") {
        // Each declarator is finished before the next begins, so the reads follow the line's
        // order. Arguments of a call have no such order, which is why no call here holds more than
        // one read.
        const float x = f(), y = f(), z = f(), size = f();
        const int set = i();
        const float frame_time = f();
        DirtParticle& p = EnvironmentDirtKickups()->Particle(EnvironmentDirtKickups()->AddKickup(x, y, z, size, set, frame_time));
        int count = 0;
        // The count opens a group: once it is there, the interval and the three offsets must
        // follow or the line fails. Braces evaluate from left to right, so the offset reads in
        // order.
        if (optional(&count)) {
            p.follower_count = count;
            p.follower_interval = f();
            p.follower_offset = {f(), f(), f()};
        }
    } else if (command == "explosion") {
        const int source = i();
        const float x = f(), y = f(), z = f(), size = f();
        const int kind = i();
        const float heading = f();
        const int flag = i();
        EnvironmentGrenadeExplosions()->AddExplosion(source, x, y, z, size, kind, heading, uint8_t(flag), f());
    } else if (command == "throw") {
        const int kind = i();
        const float arc = f();
        const float x0 = f(), y0 = f(), z0 = f(), x1 = f(), y1 = f(), z1 = f();
        ThrownProjectile* p = EnvironmentProjectiles()->Throw(kind, arc, x0, y0, z0, x1, y1, z1);
        float spin = 0.0f;
        // Without a tumble the spins stay as Throw() left them; with one, the turn must follow.
        if (optional(&spin)) {
            p->spin_rates.x = spin;
            p->spin_rates.y = f();
        }
    } else if (command == "tracer") {
        const KitV3d a{f(), f(), f()}, b{f(), f(), f()};
        const int type = i(), source = i(), dirt = i();
        EnvironmentTracers()->AddTracer(a, b, 100.0f, type, source, uint8_t(dirt));
    } else if (command == "flash" || command == "mflash") {
        MuzzleFlashController* flashes = EnvironmentMuzzleFlashes();
        const bool mounted = command == "mflash";
        // A mounted flash has no forward argument on its line, so nothing may be read for it here
        // or the size would be taken in its place.
        const float forward = mounted ? 0.0f : f();
        const int size = i(), place = i();
        const int slot = mounted ? flashes->AddMountedFlash(gun->muzzle, gun, uint8_t(place), size)
                                 : flashes->AddFlash(gun->muzzle, forward, size, uint8_t(place));
        // A negative slot means no flash was added; the line still counts as run.
        if (slot >= 0) {
            // At the end of the line nothing is extracted, so the pause keeps this default.
            float pause = MuzzleFlashController::kFirePause;
            optional(&pause);
            flashes->Flash(slot).pause = pause;
            flashes->Flash(slot).firing = 1;
        }
    } else if (command == "gun") {
        const KitV3d at{f(), f(), f()};
        gun->Place(at, f());
    } else if (command == "clear") {
        // Bursts and thrown grenades are not cleared here and run on after this command.
        EnvironmentMuzzleFlashes()->Clear();
        EnvironmentTracers()->Clear();
        EnvironmentDirtKickups()->Clear();
    } else if (command == "end") {
        return true;
    } else {
        return false;
    }
    return !in.fail();
}

}  // namespace

// Mixes each byte in by xor and then multiply, so the order of the text matters; the product wraps
// at 64 bits. Bytes are read unsigned so that none is sign-extended. Tick boundaries are not mixed
// in.
uint64_t EffectScriptRun::Hash() const {
    uint64_t h = 1469598103934665603ull;
    for (const std::string& t : ticks)
        for (unsigned char c : t) h = (h ^ c) * 1099511628211ull;
    return h;
}

// Slots are printed by number and idle ones skipped, so two runs agree only if their effects also
// took the same slots. The count, draw and random lines are written even when the pools are empty.
std::string DumpEffects() {
    std::string out;
    const DirtKickupController& dirt = *EnvironmentDirtKickups();
    for (int s = 0; s < DirtKickupController::kPool; ++s) {
        const DirtParticle& p = dirt.Particle(s);
        if (!p.active) continue;
        Add(&out, "dirt %d size %.9g clock %.9g at %s frame %d time %.9g set %d followers %d every %.9g clock %.9g by %s\n",
            s, p.size, p.frame_clock, V(p.position).c_str(), p.frame, p.frame_time, p.texture_set, p.follower_count,
            p.follower_interval, p.follower_clock, V(p.follower_offset).c_str());
    }
    const GrenadeExplosionController& bursts = *EnvironmentGrenadeExplosions();
    for (int s = 0; s < GrenadeExplosionController::kPool; ++s) {
        const GrenadeExplosion& e = bursts.Explosion(s);
        if (!e.active) continue;
        Add(&out, "burst %d size %.9g clock %.9g at %s frame %d smoke %d at %s kind %d variant %d crater %d %d placed %d debris %d\n",
            s, e.size, e.frame_clock, V(e.position).c_str(), e.frame, e.smoke_frame, V(e.smoke_position).c_str(), e.kind,
            e.variant, e.crater_heading, e.crater_flag, e.crater_placed, e.debris_spawned);
    }
    const TracerControllerClass& tracers = *EnvironmentTracers();
    for (int s = 0; s < TracerControllerClass::kPool; ++s) {
        const TracerRound& t = tracers.Round(s);
        if (!t.active) continue;
        Add(&out, "tracer %d travelled %.9g at %s from %s to %s type %d source %d dirt %d\n", s, t.travelled,
            V(t.current).c_str(), V(t.start).c_str(), V(t.end).c_str(), t.type, t.source, t.impact_dirt);
    }
    const MuzzleFlashController& flashes = *EnvironmentMuzzleFlashes();
    for (int s = 0; s < MuzzleFlashController::kPool; ++s) {
        const MuzzleFlash& f = flashes.Flash(s);
        if (!f.active) continue;
        // The fourth row of the world matrix is its translation, the place of the flash.
        Add(&out, "flash %d clock %.9g frame %d firing %d placed %d at (%.9g,%.9g,%.9g)\n", s, f.clock, f.frame, f.firing,
            f.placed, f.world._41, f.world._42, f.world._43);
    }
    const ProjectileController& grenades = *EnvironmentProjectiles();
    for (int s = 0; s < ProjectileController::kPool; ++s) {
        const ThrownProjectile& p = grenades.Projectile(s);
        if (!p.active) continue;
        Add(&out, "grenade %d kind %d at %s moving %s spun %s elapsed %.9g of %.9g\n", s, p.kind, V(p.position).c_str(),
            V(p.velocity).c_str(), V(p.spin_angles).c_str(), p.elapsed, p.flight_time);
    }
    Add(&out, "counts tracers %d\n", tracers.ActiveCount());
    Add(&out, "draws dirt %d bursts %d tracers %d flashes %d grenades %d\n", dirt.DrawCount(), bursts.DrawCount(),
        tracers.DrawCount(), flashes.DrawCount(), grenades.DrawCount());
    Add(&out, "random %lld %lld %lld\n", (long long)g_random_draws.first, (long long)g_random_draws.second,
        (long long)g_random_draws.kit);
    return out;
}

EffectScriptRun RunEffectScript(const std::string& script, WorldRig* rig, RecordingLink* link) {
    EffectScriptRun run;
    std::multimap<int, std::string> lines;  // by tick, in file order
    int last = 0;
    std::istringstream text(script);
    for (std::string line; std::getline(text, line);) {
        // The comment goes first, so an " end" inside one cannot set the last tick.
        if (const size_t hash = line.find('#'); hash != std::string::npos) line.resize(hash);
        std::istringstream in(line);
        int tick;
        // Blank lines and lines that do not start with a number are skipped without an error.
        if (!(in >> tick)) continue;
        lines.emplace(tick, line);
        // The largest tick with an end wins. Without one the last tick stays 0, so only tick 0
        // runs and later lines are never reached.
        if (line.find(" end") != std::string::npos) last = std::max(last, tick);
    }
    Gun gun;
    float seconds = 0.067f;
    for (int tick = 0; tick <= last; ++tick) {
        // A multimap keeps equal keys in the order they were added, so a tick's commands run in
        // file order even if the script lists its ticks out of order.
        auto [from, to] = lines.equal_range(tick);
        for (auto it = from; it != to; ++it) {
            std::istringstream in(it->second);
            int t;
            std::string command;
            in >> t >> command;
            if (!Run(in, command, &seconds, &gun)) {
                // The failing tick gets no dump; those of the ticks before it stay in the result.
                run.error = it->second;
                return run;
            }
        }
        // The commands have run by now, so a new length counts from its own tick: "60 seconds 0"
        // and "62 seconds 0.05" give ticks 60 and 61 no time.
        Updateable::UpdateAll(seconds, 0);
        Updateable::UpdateAll(seconds, 1);
        // Drawn before the dump, because the dump prints what this frame drew.
        rig->DrawFrame();
        std::string dump = "tick " + std::to_string(tick) + "\n" + DumpEffects();
        for (const std::string& call : link->Take()) dump += "link " + call + "\n";
        run.ticks.push_back(std::move(dump));
    }
    return run;
}

}  // namespace worldtest
