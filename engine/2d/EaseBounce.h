#pragma once
// The base of the bounce eases.

#include "engine/2d/ActionEase.h"

namespace lumo2d {

class EaseBounce : public ActionEase {};

}  // namespace lumo2d
