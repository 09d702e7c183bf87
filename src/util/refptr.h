// refptr.h -- the counted pointer over HG_Util::Object and its subclasses.
//
// Holding an object adds a reference; letting go releases it, and the last
// release deletes the object through its virtual destructor.
#pragma once
#include <utility>

#include "util/object.h"

template <class T>
class RefPtr {
public:
    RefPtr() = default;
    RefPtr(T* obj) : ptr_(obj) {
        if (ptr_) ptr_->AddRef();
    }
    RefPtr(const RefPtr& other) : RefPtr(other.ptr_) {}
    RefPtr(RefPtr&& other) noexcept : ptr_(std::exchange(other.ptr_, nullptr)) {}
    ~RefPtr() { Release(); }

    RefPtr& operator=(T* obj) {
        if (obj != ptr_) {
            // Take the new reference first: dropping the old object may free the new one's last other holder.
            if (obj) obj->AddRef();
            T* old = std::exchange(ptr_, obj);
            if (old) old->Release();
        }
        return *this;
    }
    RefPtr& operator=(const RefPtr& other) { return *this = other.ptr_; }
    RefPtr& operator=(RefPtr&& other) noexcept {
        if (this != &other) {
            T* old = std::exchange(ptr_, std::exchange(other.ptr_, nullptr));
            if (old) old->Release();
        }
        return *this;
    }

    // Drops the reference and forgets the object, so a second release (or
    // the destructor after it) cannot release it again.
    void Release() {
        if (T* old = std::exchange(ptr_, nullptr)) old->Release();
    }

    T* Get() const { return ptr_; }
    T* operator->() const { return ptr_; }
    T& operator*() const { return *ptr_; }
    explicit operator bool() const { return ptr_ != nullptr; }
    friend bool operator==(const RefPtr& a, const RefPtr& b) { return a.ptr_ == b.ptr_; }

private:
    T* ptr_ = nullptr;
};
