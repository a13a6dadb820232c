/*
 * Builds one matrix that turns by the angles, then moves to the position.
 */
#include "game3d/scene/CEye.h"

namespace Hollo3D {

Matrix4 CEye::GetMatrix() const {
    Matrix4 m(m_euler.GetMatrix());
    m[3] = Vector4(m_vPosition, 1.0f);
    return m;
}

}  // namespace Hollo3D
