#pragma once
// A cached model scene. So far only its place in the model cache and its bounding radius.

#include "game3d/core/CCache.h"

namespace Hollo3D {

class CModelPOD : public CCache {
public:
    float m_fRadius = 0.0f;  // around the model's origin
};

}  // namespace Hollo3D
