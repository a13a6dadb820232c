#pragma once
// A window's move: start and end of its position, rotation and alpha, as (x, y, rotation in
// radians, alpha). The window starts it, steps it every frame while it runs and applies GetValue.

#include "game3d/core/CTransition.h"
#include "game3d/core/Vectormath.h"

namespace Hollo3D {

class CTransitPosition : public CTransition {
public:
    // From the present values to `to` over the seconds, along the curve.
    void StartMove(const Vector4& present, const Vector4& to, ENUM_INTERPOLATION kind, float seconds);
    // Alpha from one value to another at the present position and rotation.
    void StartFade(const Vector4& present, ENUM_INTERPOLATION kind, float fromAlpha, float toAlpha, float seconds);
    // start + (end - start) x progress, all four components.
    Vector4 GetValue() const;

    Vector4 m_vStart{0.0f};
    Vector4 m_vEnd{0.0f};
};

}  // namespace Hollo3D
