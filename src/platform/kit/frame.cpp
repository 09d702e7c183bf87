// frame.cpp -- frame trees and their world matrices.
#include "platform/kit/frame.h"

#include <algorithm>

#include "platform/kit/anim.h"

namespace kit {

// Keeps trees of frames linked by parent, first-child and next-sibling pointers, and works out
// their world matrices lazily. Moving a frame or changing its parent marks it and its subtree
// dirty, and Ltm later rebuilds just the dirty frames between the one asked for and the top. Both
// halves rest on one rule: below a dirty frame everything is dirty too. Frames and the objects on
// them point at each other, so SetFrame and the two destructors keep both sides in step.
int UserDataArray::Count() const {
    switch (format) {
        case Format::Int: return static_cast<int>(ints.size());
        case Format::Real: return static_cast<int>(reals.size());
        case Format::String: return static_cast<int>(strings.size());
    }
    return 0;
}

FrameObject::~FrameObject() { SetFrame(nullptr); }

void FrameObject::SetFrame(Frame* frame) {
    if (frame_ == frame) return;
    if (frame_) {
        auto& v = frame_->objects_;
        v.erase(std::remove(v.begin(), v.end(), this), v.end());
    }
    frame_ = frame;
    if (frame_) frame_->objects_.push_back(this);
}

Frame* Frame::Create() { return new Frame; }

Frame::~Frame() {
    // The pointer is cleared directly because SetFrame would erase from objects_ while this loop
    // walks it.
    for (FrameObject* o : objects_) o->frame_ = nullptr;
    if (hierarchy_) hierarchy_->Destroy();
}

void Frame::SetHierarchy(AnimHierarchy* h) {
    if (hierarchy_ == h) return;
    if (hierarchy_) hierarchy_->Destroy();
    hierarchy_ = h;
}

void Frame::Destroy() {
    Detach();
    while (child_) child_->Detach();
    delete this;
}

void Frame::DestroyHierarchy() {
    Detach();
    std::vector<Frame*> all;
    // The frames are gathered first because ForHierarchy still reads a frame's child list after
    // the callback returns.
    ForHierarchy([&](Frame* f) { all.push_back(f); });
    for (Frame* f : all) {
        f->parent_ = f->child_ = f->next_ = nullptr;
        delete f;
    }
}

Frame* Frame::Root() {
    Frame* f = this;
    while (f->parent_) f = f->parent_;
    return f;
}

bool Frame::AddChild(Frame* child) {
    if (!child) return false;
    // Walking up to the root catches a child that is this frame or an ancestor, which would close
    // the tree into a loop.
    for (Frame* f = this; f; f = f->parent_)
        if (f == child) return false;
    child->Detach();
    child->parent_ = this;
    child->next_ = child_;
    child_ = child;
    child->MarkDirty();
    return true;
}

void Frame::Detach() {
    if (!parent_) return;
    Frame** link = &parent_->child_;
    while (*link && *link != this) link = &(*link)->next_;
    if (*link) *link = next_;
    parent_ = nullptr;
    next_ = nullptr;
    MarkDirty();
}

void Frame::ForAllChildren(const std::function<bool(Frame*)>& fn) {
    for (Frame* c = child_; c;) {
        // The sibling is read before the callback, so the callback may detach or destroy the frame
        // it is given.
        Frame* next = c->next_;
        if (!fn(c)) return;
        c = next;
    }
}

void Frame::ForHierarchy(const std::function<void(Frame*)>& fn) {
    // Iterative, so a deep tree read from a file cannot exhaust the stack.
    std::vector<Frame*> stack{this};
    while (!stack.empty()) {
        Frame* f = stack.back();
        stack.pop_back();
        fn(f);
        std::vector<Frame*> kids;
        for (Frame* c = f->child_; c; c = c->next_) kids.push_back(c);
        // Pushed last to first, so children A, B are popped as A, then B, with A's whole subtree
        // in between.
        for (auto it = kids.rbegin(); it != kids.rend(); ++it) stack.push_back(*it);
    }
}

int Frame::CountHierarchy() {
    int n = 0;
    ForHierarchy([&](Frame*) { ++n; });
    return n;
}

void Frame::MarkDirty() {
    // A dirty frame's subtree is dirty already.
    if (dirty_) return;
    std::vector<Frame*> stack{this};
    while (!stack.empty()) {
        Frame* f = stack.back();
        stack.pop_back();
        if (f->dirty_ && f != this) continue;
        f->dirty_ = true;
        for (Frame* c = f->child_; c; c = c->next_) stack.push_back(c);
    }
}

void Frame::SetModelling(const Matrix& m, Combine how) {
    Apply(&modelling_, m, how);
    MarkDirty();
}

void Frame::Translate(V3d t, Combine how) { SetModelling(Translation(t), how); }
void Frame::Rotate(V3d axis, float degrees, Combine how) { SetModelling(Rotation(axis, degrees), how); }
void Frame::Scale(V3d s, Combine how) { SetModelling(Scaling(s), how); }

const Matrix& Frame::Ltm() {
    if (!dirty_) return ltm_;
    // Make the chain above clean first, from the topmost dirty frame down.
    std::vector<Frame*> chain;
    // The walk can stop at the first clean frame, since everything above a clean frame is clean.
    for (Frame* f = this; f && f->dirty_; f = f->parent_) chain.push_back(f);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        Frame* f = *it;
        f->ltm_ = f->parent_ ? Multiply(f->modelling_, f->parent_->ltm_) : f->modelling_;
        f->dirty_ = false;
        ++f->ltm_version_;
    }
    return ltm_;
}

}  // namespace kit
