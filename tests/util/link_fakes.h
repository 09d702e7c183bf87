// Stand-ins for the links the battle interface and the program register
// with the ui's input devices and pick: each answer is a field a test sets.
#pragma once
#include <functional>

#include "ui/direct_input.h"
#include "ui/input_controller.h"

class FakeInputLink final : public InputLink {
public:
    bool drag_screen_open = false;
    bool chatting = false;
    float* tree_distance_squared = nullptr;

    bool DragScreenOpen() override { return drag_screen_open; }
    bool Chatting() override { return chatting; }
    float* TreeDistanceSquared() override { return tree_distance_squared; }
};

// No ray and no hits: only the selection is heard.
class FakePickLink final : public PickLink {
public:
    std::function<void(int)> select_soldier = [](int) {};
    int local_side = -1;

    bool PixelRay(int, int, kit::V3d*, kit::V3d*) override { return false; }
    int LineQuery(const kit::V3d&, const kit::V3d&, int, PickHit*, int) override { return 0; }
    soldier* UnitOfInstance(const void*) override { return nullptr; }
    void SelectSoldier(int unit_index) override { select_soldier(unit_index); }
    int LocalSide() override { return local_side; }
};
