// Stand-ins for the links the battle interface and the program register
// with the ui's input devices: each answer is a field a test sets.
#pragma once
#include "ui/direct_input.h"

class FakeInputLink final : public InputLink {
public:
    bool drag_screen_open = false;
    bool chatting = false;
    float* tree_distance_squared = nullptr;

    bool DragScreenOpen() override { return drag_screen_open; }
    bool Chatting() override { return chatting; }
    float* TreeDistanceSquared() override { return tree_distance_squared; }
};
