// clump_deleter.h -- a clump held by a unique_ptr is destroyed, not deleted.
#pragma once
#include "platform/kit/clump.h"

namespace models_gen {

struct ClumpDeleter {
    void operator()(kit::Clump* c) const { c->Destroy(); }
};

}  // namespace models_gen
