#pragma once
// The uniform and attribute values a node draws with. Only its reference count exists yet.

#include "engine/base/Ref.h"

namespace lumo2d {

class GLProgramState : public Ref {};

}  // namespace lumo2d
