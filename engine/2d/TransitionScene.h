#pragma once
// A scene that plays a transition between two others. The engine builds none, so the director's
// test for one is always false.

#include "engine/2d/Scene.h"

namespace lumo2d {

class TransitionScene : public Scene {};

}  // namespace lumo2d
