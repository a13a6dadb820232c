#pragma once
// Where a camera stands and how it is turned.

#include "game3d/core/Vectormath.h"
#include "game3d/scene/CEuler.h"

namespace Hollo3D {

class CEye {
public:
    // The rotation R of the angles with the position as translation.
    Matrix4 GetMatrix() const;

    CEuler m_euler;
    Vector3 m_vPosition{0.0f};
};

}  // namespace Hollo3D
