/*
 * Moves or fades a body by blending two stored vectors, with w as the alpha.
 */
#include "game3d/core/CTransitPosition.h"

namespace Hollo3D {

void CTransitPosition::StartMove(const Vector4& present, const Vector4& to, ENUM_INTERPOLATION kind, float seconds) {
    m_vStart = present;
    m_vEnd = to;
    Begin(seconds);
    SetParam(kind);
}

void CTransitPosition::StartFade(const Vector4& present, ENUM_INTERPOLATION kind, float fromAlpha, float toAlpha,
                                 float seconds) {
    // Both ends share the position, so only w changes.
    m_vStart = Vector4(present.x, present.y, present.z, fromAlpha);
    m_vEnd = Vector4(present.x, present.y, present.z, toAlpha);
    Begin(seconds);
    SetParam(kind);
}

Vector4 CTransitPosition::GetValue() const {
    // Fading from 1 to 0, a progress of 0.25 gives alpha 0.75.
    return m_vStart + (m_vEnd - m_vStart) * m_fProgress;
}

}  // namespace Hollo3D
