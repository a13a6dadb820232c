#pragma once
// Orientation as three angles in radians: yaw about z, pitch about y, roll about x. With all three
// 0 the engine looks along +x with z up.

#include "game3d/core/Vectormath.h"

namespace Hollo3D {

class CEuler {
public:
    // Yaw and pitch that look along the direction; the roll stays. A direction shorter than
    // 1.19e-7 sets all three to 0.
    void SetEuler(const Vector3& direction);
    // R = Rz(yaw) x Ry(pitch) x Rx(roll).
    Matrix3 GetMatrix() const;

    float m_fYaw = 0.0f;
    float m_fPitch = 0.0f;
    float m_fRoll = 0.0f;
};

}  // namespace Hollo3D
