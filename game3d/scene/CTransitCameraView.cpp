/*
 * Adds viewport, field of view and depth range to the camera move. Start and Apply each run the
 * base version for the pose, then store or blend these values with the same progress.
 */
#include "game3d/scene/CTransitCameraView.h"

#include "game3d/scene/CCamera.h"

#include <cstdint>

namespace Hollo3D {

namespace {

Vector4 Viewport(const CCamera& camera) {
    return Vector4(static_cast<float>(camera.m_nViewX), static_cast<float>(camera.m_nViewY),
                   static_cast<float>(camera.m_nViewWidth), static_cast<float>(camera.m_nViewHeight));
}

int32_t Rounded(float v) {
    // The cast truncates, so adding a half first rounds a positive 10.5 to 11.
    return static_cast<int32_t>(v + 0.5f);
}

}  // namespace

void CTransitCameraView::Start(const CCamera& from, const CCamera& to, bool orbit, float seconds) {
    CTransitCamera::Start(from, to, orbit, seconds);
    m_vViewStart = Viewport(from);
    m_vViewEnd = Viewport(to);
    m_fFovStart = from.m_fFov;
    m_fFovEnd = to.m_fFov;
    m_fNearStart = from.m_fNear;
    m_fNearEnd = to.m_fNear;
    m_fFarStart = from.m_fFar;
    m_fFarEnd = to.m_fFar;
}

void CTransitCameraView::Apply(CCamera& camera) const {
    CTransitCamera::Apply(camera);
    const float p = m_fProgress;
    const Vector4 view = m_vViewStart + (m_vViewEnd - m_vViewStart) * p;
    camera.SetViewport(Rounded(view.x), Rounded(view.y), Rounded(view.z), Rounded(view.w));
    // A plain field write rebuilds nothing, so it comes before SetNearFar, whose projection then
    // includes the new angle.
    camera.m_fFov = m_fFovStart + (m_fFovEnd - m_fFovStart) * p;
    camera.SetNearFar(m_fNearStart + (m_fNearEnd - m_fNearStart) * p, m_fFarStart + (m_fFarEnd - m_fFarStart) * p);
}

}  // namespace Hollo3D
