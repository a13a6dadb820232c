/*
 * Builds the matrix that takes camera space, looking along -z, to clip space with depth from -1 to
 * 1. The setters store their values and rebuild at once, while code that writes the fields
 * directly must call UpdateProjection or a setter afterwards. Each rebuild starts from zero, so
 * edits made to the matrix itself are lost.
 */
#include "game3d/scene/CProjection.h"

#include "game3d/core/MathHelpers.h"

#include <cmath>

namespace Hollo3D {

namespace {

constexpr float kPi = 3.14159265358979f;

}  // namespace

CProjection::CProjection() {
    UpdateProjection();
}

void CProjection::SetViewport(int32_t x, int32_t y, int32_t width, int32_t height) {
    m_nViewX = x;
    m_nViewY = y;
    m_nViewWidth = width;
    m_nViewHeight = height;
    UpdateProjection();
}

void CProjection::UpdateProjection() {
    const float n = m_fNear;
    const float f = m_fFar;
    Matrix4& m = m_mProjection;
    m = Matrix4(0.0f);
    if (m_fFov > 0.0f) {
        const float aspect = static_cast<float>(m_nViewWidth) / static_cast<float>(m_nViewHeight);
        // The tangent of 90 degrees minus half the field of view is the cotangent of that half: a
        // field of 90 degrees gives 1.
        const float cot = std::tan(kPi / 2.0f - m_fFov * kPi / 360.0f);
        m[0][0] = cot / aspect;
        m[1][1] = cot;
        m[2][2] = (n + f) / (n - f);
        // Puts the distance in front of the camera into w, for the perspective divide.
        m[2][3] = -1.0f;
        m[3][2] = 2.0f * n * f / (n - f);
        return;
    }
    const float w = static_cast<float>(m_nViewWidth) * m_fOrthoScale;
    const float h = static_cast<float>(m_nViewHeight) * m_fOrthoScale;
    // The viewport's x and y are the centre, so a 30 x 30 view at 0, 0 with scale 1 spans -15 to
    // 15.
    const float l = static_cast<float>(m_nViewX) - w / 2.0f;
    const float b = static_cast<float>(m_nViewY) - h / 2.0f;
    const float r = l + w;
    const float t = b + h;
    m[0][0] = 2.0f / (r - l);
    m[1][1] = 2.0f / (t - b);
    m[2][2] = 2.0f / (n - f);
    m[3] = Vector4(-(r + l) / (r - l), -(t + b) / (t - b), (n + f) / (n - f), 1.0f);
}

void CProjection::SetNearFar(float nearDistance, float farDistance) {
    if (nearDistance > farDistance) {
        SwapFloat(nearDistance, farDistance);
    }
    m_fNear = nearDistance;
    m_fFar = farDistance;
    UpdateProjection();
}

float CProjection::DepthOf(float distance) const {
    const float a = (m_fNear + m_fFar) / (m_fNear - m_fFar);
    const float b = 2.0f * m_fNear * m_fFar / (m_fNear - m_fFar);
    // Uses the perspective formula whatever m_fFov is, and the depth range, not the matrix. With
    // near 1 and far 3, distance 2 gives 0.75. The distance must not be 0.
    return (b / distance + 1.0f - a) * 0.5f;
}

}  // namespace Hollo3D
