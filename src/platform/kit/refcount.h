// refcount.h -- the kit's shared objects (textures, materials, geometries)
// count their users and go away with the last one.
#pragma once

namespace kit {

class RefCounted {
public:
    void AddRef() { ++refs_; }
    // Drops one reference; at none the object destroys itself.
    void Release() {
        if (--refs_ == 0) delete this;
    }
    int RefCount() const { return refs_; }

protected:
    RefCounted() = default;
    virtual ~RefCounted() = default;
    RefCounted(const RefCounted&) = delete;
    RefCounted& operator=(const RefCounted&) = delete;

private:
    int refs_ = 1;
};

}  // namespace kit
