/*
 * Blends a camera's pose between two captured ends. Start stores the angles with either the
 * targets and their distances or the eyes and distance 0, and Apply mixes them by the inherited
 * progress and has SetEuler rebuild the view. Start must run first, since Apply reads nothing but
 * what it stored.
 */
#include "game3d/scene/CTransitCamera.h"

#include "game3d/scene/CCamera.h"

#include <cmath>

namespace Hollo3D {

namespace {

Vector3 Angles(const CCamera& camera) {
    return Vector3(camera.m_euler.m_fYaw, camera.m_euler.m_fPitch, camera.m_euler.m_fRoll);
}

// The end angle reached from start the short way round: at most half a turn away.
float ShortWayTo(float start, float end) {
    constexpr float kTurn = 6.28318530718f;
    // remainder leaves at most half a turn either way: from 10 to 350 degrees the difference 340
    // becomes -20, so the end is -10.
    return start + std::remainder(end - start, kTurn);
}

}  // namespace

void CTransitCamera::Start(const CCamera& from, const CCamera& to, bool orbit, float seconds) {
    m_vAngleStart = Angles(from);
    const Vector3 end = Angles(to);
    m_vAngleEnd = Vector3(ShortWayTo(m_vAngleStart.x, end.x), ShortWayTo(m_vAngleStart.y, end.y),
                          ShortWayTo(m_vAngleStart.z, end.z));
    if (orbit) {
        m_vPointStart = from.m_vTarget;
        m_vPointEnd = to.m_vTarget;
        m_fDistanceStart = from.m_fDistance;
        m_fDistanceEnd = to.m_fDistance;
    } else {
        m_vPointStart = from.m_vPosition;
        m_vPointEnd = to.m_vPosition;
        m_fDistanceStart = 0.0f;
        m_fDistanceEnd = 0.0f;
    }
    Begin(seconds);
}

void CTransitCamera::Apply(CCamera& camera) const {
    const float p = m_fProgress;
    const Vector3 angles = m_vAngleStart + (m_vAngleEnd - m_vAngleStart) * p;
    const float distance = m_fDistanceStart + (m_fDistanceEnd - m_fDistanceStart) * p;
    const Vector3 point = m_vPointStart + (m_vPointEnd - m_vPointStart) * p;
    // Distance 0 marks a move between eyes: SetEuler then keeps the position and swings the target
    // round.
    if (distance <= 0.0f) {
        camera.m_vPosition = point;
    } else {
        camera.m_vTarget = point;
    }
    camera.SetEuler(angles.x, angles.y, angles.z, distance);
}

}  // namespace Hollo3D
