// basic_training.h -- BasicTrainingScreen: five training courses.
//
// Each course is a fixed scenario of the basic-training folder; choosing one
// sets the options for it (mission type 3, a 15-minute limit) and goes
// straight to force purchase. The back cable returns to the main menu.
#pragma once
#include "ui/game_window.h"

class BasicTrainingScreen final : public GameWindowClass {
public:
    static constexpr int kCourses = 5;
    enum Gadgets { kFirstCourse = 0, kPicture = 5, kBack = 6 };
    static constexpr int kToBack = 6;
    static constexpr int kTimeLimitMs = 900000;

    HG_SCREEN_OPERATIONS(BasicTrainingScreen);

    float leaveTimer = 1.0f;
    int32_t leaveTarget = -1;
};

extern BasicTrainingScreen g_basic_training_screen;

// The scenario name of a course 0..4 ("" otherwise).
const char* CourseName(int course);
// Sets the options and the session for a course, as choosing it does.
void SetUpCourse(int course);
