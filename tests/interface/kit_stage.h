// kit_stage.h -- what the rigs that run the game's screens stand on: the kit
// (GL on a window, or the null device) with the model plugins and image
// readers, the battle camera in a kit world with the environment on them,
// and the input objects on a fake device with the screen stack and the
// battle interface. The battle interface's and the front end's rigs each add
// their own parts around it.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

class FakeInputDevice;
namespace kit {
class World;
}

namespace stagetest {

class KitStage {
public:
    KitStage() = default;
    ~KitStage() { Stop(); }
    KitStage(const KitStage&) = delete;
    KitStage& operator=(const KitStage&) = delete;

    // The kit on a window of width x height titled `title` (or headless
    // without gl); false with a reason.
    bool StartKit(bool gl, const char* title, int width, int height, std::string* error);
    // The battle camera at the kit's size in a kit world, the world's model
    // link and the environment (its sky when asked) with the texture paths.
    bool StartWorld(bool sky, std::string* error);
    // The device as the input, the screen stack, the input controller, the
    // mouse cursor when asked, and the battle interface.
    void StartInput(FakeInputDevice* device, bool mouse_cursor);

    // Each undoes its start, and nothing when it did not start.
    void StopInput();
    // The clumps still held can go with the world (the front end's loads).
    void StopWorld(bool clean_up_clumps = false);
    void StopKit();
    void Stop() {
        StopInput();
        StopWorld();
        StopKit();
    }

    // One frame as the main loop draws it, cleared to the fog colour; its
    // pixels (0xAARRGGBB, rows from the top).
    void Draw(std::vector<uint32_t>* pixels) const;
    // The same frame handed to the device and no more (the benchmarks show
    // it and wait for the renderer instead of reading it back).
    void Submit() const;

private:
    int width_ = 0, height_ = 0;
    bool kit_ = false, video_ = false, environment_ = false, input_ = false, cursor_ = false;
    kit::World* world_ = nullptr;
};

}  // namespace stagetest
