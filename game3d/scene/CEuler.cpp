/*
 * Converts a view direction to yaw and pitch, and the angles to a rotation whose first column is
 * that direction again.
 */
#include "game3d/scene/CEuler.h"

#include <cmath>

namespace Hollo3D {

void CEuler::SetEuler(const Vector3& direction) {
    const float size = length(direction);
    // Written as a negation so that a NaN length also takes this branch.
    if (!(size > 1.19e-7f)) {
        m_fYaw = m_fPitch = m_fRoll = 0.0f;
        return;
    }
    const Vector3 d = direction / size;
    m_fYaw = std::atan2(d.y, d.x);
    // Positive pitch looks down: direction (0, 0, -1) gives pi / 2.
    m_fPitch = std::asin(-d.z);
}

Matrix3 CEuler::GetMatrix() const {
    const float cy = std::cos(m_fYaw);
    const float sy = std::sin(m_fYaw);
    const float cp = std::cos(m_fPitch);
    const float sp = std::sin(m_fPitch);
    const float cr = std::cos(m_fRoll);
    const float sr = std::sin(m_fRoll);
    // Columns.
    const Matrix3 rz(cy, sy, 0.0f, -sy, cy, 0.0f, 0.0f, 0.0f, 1.0f);
    const Matrix3 ry(cp, 0.0f, -sp, 0.0f, 1.0f, 0.0f, sp, 0.0f, cp);
    const Matrix3 rx(1.0f, 0.0f, 0.0f, 0.0f, cr, sr, 0.0f, -sr, cr);
    return rz * ry * rx;
}

}  // namespace Hollo3D
