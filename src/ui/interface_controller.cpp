// interface_controller.cpp -- pushing, popping, and the walks of the stack.
#include "ui/interface_controller.h"

#include <vector>

#include "platform/msgbox.h"

// Keeps the open screens in a linked list, newest at the head, and passes input, updates and
// drawing to them. The list owns its nodes but not the windows. Input goes to top_, which follows
// the head but is set only after a push has opened and activated its window, or a pop has closed
// its own. Updates run from the top down and drawing from the bottom up, both bounded by the first
// opaque screen.
int ScreenType = 0;
InterfaceControllerClass* g_interface_controller = nullptr;

InterfaceControllerClass::InterfaceControllerClass()
    : Renderable(kRenderPriority, "InterfaceController"), Updateable(kUpdatePriority, "InterfaceController") {
    g_interface_controller = this;
}

InterfaceControllerClass::~InterfaceControllerClass() {
    // Runs before the global is cleared, so a screen closing here can still reach the controller
    // through it.
    while (Pop()) {
    }
    if (g_interface_controller == this) g_interface_controller = nullptr;
}

bool InterfaceControllerClass::Contains(const GameWindowClass* window) const {
    for (WindowNode* n = head_; n; n = n->next)
        if (n->window == window) return true;
    return false;
}

bool InterfaceControllerClass::Push(GameWindowClass* window, int argument) {
    if (!window) return false;
    // A second node for the same screen would let a pop close a screen that
    // is still on the stack.
    if (Contains(window)) {
        platform::DebugOutput("InterfaceControllerClass::Push() - The window is already on the stack.\n");
        return false;
    }
    // Linked before Open and Activate run: during them Contains already finds the window, while
    // Top still returns the previous screen.
    head_ = new WindowNode{window, head_};
    window->stack_argument = argument;
    if (!window->set_up) window->Open();
    const bool result = window->Activate();
    top_ = window;
    return result;
}

GameWindowClass* InterfaceControllerClass::Pop() {
    WindowNode* node = head_;
    if (!node) return nullptr;
    // Unlinked before Close, so Contains no longer finds the window while it closes, though Top
    // still returns it.
    head_ = node->next;
    GameWindowClass* window = node->window;
    window->stack_argument = 0;
    if (!window->keep_loaded) window->Close();
    top_ = head_ ? head_->window : nullptr;
    delete node;
    return window;
}

void InterfaceControllerClass::Start(GameWindowClass* first) {
    GameWindowClass::CreateFadeBitmap();
    if (first) Push(first, 0);
}

void InterfaceControllerClass::PopAll() {
    while (Pop()) {
    }
    GameWindowClass::ReleaseFadeBitmap();
}

bool InterfaceControllerClass::HandleInput(float seconds) {
    return top_ ? top_->HandleInput(seconds) : false;
}

void InterfaceControllerClass::Update(float seconds) {
    WindowNode* node = head_;
    while (node) {
        GameWindowClass* window = node->window;
        // Read before the update, so a flag the window changes in its own update affects this walk
        // only from the next tick.
        const uint32_t flags = window->window_flags;
        // The node may be freed by the window's update: keep its next window, not the node.
        GameWindowClass* next = node->next ? node->next->window : nullptr;
        window->Update(seconds);
        if ((flags & GameWindowClass::kFlagOpaque) || !next) return;
        // Finds the next window again from the current head. With A over B, if A's update pops A
        // and pushes D, the search passes D and goes on with B; if B is gone too, node stays null
        // and the walk ends.
        node = nullptr;
        for (WindowNode* n = head_; n; n = n->next) {
            if (n->window == next) {
                node = n;
                break;
            }
        }
    }
}

bool InterfaceControllerClass::HidesWorld() const {
    for (WindowNode* n = head_; n; n = n->next) {
        // Tested before the opaque flag, so the opaque screen itself still counts; those below it
        // are not drawn and cannot hide anything.
        if (n->window->CoversThePicture()) return true;
        if (n->window->window_flags & GameWindowClass::kFlagOpaque) break;
    }
    return false;
}

void InterfaceControllerClass::Render() {
    std::vector<GameWindowClass*> drawn;
    for (WindowNode* n = head_; n; n = n->next) {
        drawn.push_back(n->window);
        if (n->window->window_flags & GameWindowClass::kFlagOpaque) break;
    }
    // Collected from the top down, drawn in reverse: a pop-up A over an opaque B gives {A, B}, and
    // B is drawn first.
    for (size_t i = drawn.size(); i-- > 0;) drawn[i]->Render();
}
