#pragma once
// A label drawn from a grid of character images. The statistics labels are of this kind; none is
// made yet.

#include "engine/2d/Node.h"

namespace lumo2d {

class LabelAtlas : public Node {};

}  // namespace lumo2d
