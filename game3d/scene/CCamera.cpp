/*
 * Keeps a camera's position, target, distance and angles in step with its view matrix and the
 * inverse of that. RefreshView starts from position and target, RefreshFromEuler from the angles
 * by way of SetView, and both end in SetViewMatrix, which reads m_vPosition, so the position must
 * be final by then. Writing the position, target or angle fields alone leaves the matrices as they
 * were until one of these runs. SetClipPlane edits the projection in place, and the next
 * projection rebuild undoes it.
 */
#include "game3d/scene/CCamera.h"

#include "game3d/core/MathHelpers.h"
#include "game3d/scene/CTransitCameraView.h"

#include <algorithm>
#include <cmath>

namespace Hollo3D {

CCamera::CCamera() {
    RefreshView();
}

CCamera::~CCamera() = default;

void CCamera::Update(float seconds) {
    if (m_pTransition && m_pTransition->IsRunning()) {
        m_pTransition->Update(seconds);
        m_pTransition->Apply(*this);
    }
}

void CCamera::SetEuler(float yaw, float pitch, float roll, float distance) {
    m_euler.m_fYaw = yaw;
    m_euler.m_fPitch = pitch;
    m_euler.m_fRoll = roll;
    RefreshFromEuler(distance);
}

void CCamera::SetView(const Matrix3& rotation, float distance) {
    const Vector3 back = row(rotation, 2);
    if (distance > 0.0f) {
        m_fDistance = distance;
        m_vPosition = m_vTarget + back * distance;
    } else {
        // The eye stays put here and the stored m_fDistance is kept, so a distance of 0 or less
        // means turning on the spot.
        m_vTarget = m_vPosition - back * m_fDistance;
    }
    SetViewMatrix(rotation);
}

void CCamera::RefreshView() {
    m_fDistance = length(m_vTarget - m_vPosition);
    const Vector3 back = normalize(m_vPosition - m_vTarget);
    // With back along z the default m_vUp would be parallel to it, and their cross product would
    // be zero with no direction to normalize.
    const Vector3 up = normalize(back.x == 0.0f && back.y == 0.0f ? Vector3(0.0f, 1.0f, 0.0f) : m_vUp);
    const Vector3 side = normalize(cross(up, back));
    const Vector3 upright = cross(back, side);
    SetViewMatrix(transpose(Matrix3(side, upright, back)));
    m_euler.SetEuler(m_vTarget - m_vPosition);
}

void CCamera::RefreshFromEuler(float distance) {
    // R's columns are the engine's forward, left and up; the view's rows are right, up and back.
    Matrix3 axes = m_euler.GetMatrix();
    RotateAxes(axes);
    const Vector3 back = normalize(axes[2]);
    const Vector3 side = normalize(axes[0] - dot(axes[0], back) * back);
    SetView(transpose(Matrix3(side, cross(back, side), back)), distance);
}

void CCamera::MoveTo(const CCamera& to, bool orbit, float seconds, ENUM_INTERPOLATION curve, bool withView) {
    m_pTransition.reset();
    if (withView) {
        m_pTransition = std::make_unique<CTransitCameraView>();
    } else {
        m_pTransition = std::make_unique<CTransitCamera>();
    }
    m_pTransition->Start(*this, to, orbit, seconds);
    m_pTransition->SetParam(curve);
}

void CCamera::CopyFrom(const CCamera& other) {
    static_cast<CProjection&>(*this) = other;
    static_cast<CEye&>(*this) = other;
    m_mView = other.m_mView;
    m_mCamera = other.m_mCamera;
    m_vTarget = other.m_vTarget;
    m_vUp = other.m_vUp;
    m_fDistance = other.m_fDistance;
    m_pTransition.reset();
}

void CCamera::SetSplits(int count, float lambda) {
    count = std::clamp(count, 1, 8);
    lambda = std::clamp(lambda, 0.0f, 1.0f);
    const float n = m_fNear;
    const float f = m_fFar;
    m_vSplits.assign(1, n);
    for (int i = 1; i < count; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(count);
        // With near 1, far 100, count 2 and lambda 0.5, t is 0.5: the logarithmic step gives 10,
        // the even one 50.5, and the split is 30.25. The near distance must be above 0 for the
        // division and the power.
        m_vSplits.push_back(lambda * n * std::pow(f / n, t) + (1.0f - lambda) * (n + t * (f - n)));
    }
    m_vSplits.push_back(f);
}

void CCamera::GetFrustumCorners(Vector3 out[8], float nearDistance, float farDistance) {
    // The new depth range stays on the camera afterwards, so a caller that walks through slices
    // must set the full range again, as CLight::UpdateCascades does.
    SetNearFar(nearDistance, farDistance);
    const Matrix4 unproject = inverse(m_mProjection * m_mView);
    for (int i = 0; i < 8; ++i) {
        const Vector4 corner(i & 1 ? 1.0f : -1.0f, i & 2 ? 1.0f : -1.0f, i & 4 ? 1.0f : -1.0f, 1.0f);
        const Vector4 p = unproject * corner;
        out[i] = Vector3(p) / p.w;
    }
}

void CCamera::Reflect(const Vector4& plane) {
    // The mirror is applied to world points before the view, which also reverses the winding of
    // triangles on screen. Target and angles stay unmirrored.
    m_mView = m_mView * MatrixReflect(plane);
    m_mCamera = inverse(m_mView);
    m_vPosition = Vector3(m_mCamera[3]);
}

void CCamera::SetClipPlane(const Vector4& plane) {
    Vector4 clip = plane;
    TransformPlane(clip, m_mView, m_mCamera);
    // The far corner of the view volume on the plane's side, back in camera space.
    const Vector4 far = inverse(m_mProjection) * Vector4(Sign(clip.x), Sign(clip.y), 1.0f, 1.0f);
    // The loop makes the third row plus the fourth equal to clip, so z = -w exactly on the plane.
    // This scale makes clip give 2 at the far corner, where w is 1, so z is 1 there and the corner
    // lands on the far plane.
    clip *= 2.0f / dot(clip, far);
    for (int c = 0; c < 4; ++c) {
        m_mProjection[c][2] = clip[c] - m_mProjection[c][3];
    }
}

void CCamera::SetViewMatrix(const Matrix3& rotation) {
    m_mView = Matrix4(rotation);
    // Moves the eye to the origin: unrotated at (0, 0, 5), the translation is (0, 0, -5).
    m_mView[3] = Vector4(-(rotation * m_vPosition), 1.0f);
    m_mCamera = inverse(m_mView);
}

}  // namespace Hollo3D
