#pragma once
// A cached model scene: an entry of the model cache with its bounding radius.

#include "game3d/core/CCache.h"

namespace Hollo3D {

class CModelPOD : public CCache {
public:
    float m_fRadius = 0.0f;  // around the model's origin
};

}  // namespace Hollo3D
