/*
 * Fits the light's orthographic projection to slices of the main camera's frustum, one crop matrix
 * and one atlas band for each slice. UpdateCascades first settles the light's view, then takes
 * each slice's corners from the camera and passes them to BuildCropMatrix, which reads that view
 * and the light's own projection. Both must therefore be up to date before the crops are built.
 * SelectCrop then chooses which matrix GetCurrentCrop returns.
 */
#include "game3d/scene/CLight.h"

#include <algorithm>
#include <cmath>

namespace Hollo3D {

CLight::CLight() {
    m_fFov = 0.0f;
    m_fFar = 50.0f;
    // Comes last because it rebuilds the projection from the field of view and far distance set
    // above.
    SetViewport(0, 0, 30, 30);
}

void CLight::RefreshFromEuler(float distance) {
    CCamera::RefreshFromEuler(distance);
    FollowView();
}

void CLight::SetDirection(const Vector3& direction) {
    const Vector3 d = normalize(direction);
    // The direction points from the target to the light. With target (2, 2, 0), position (2, 2,
    // 10) and direction (-1, 0, 0), the light moves to (-8, 2, 0).
    m_vPosition = m_vTarget + d * std::max(1.0f, length(m_vTarget - m_vPosition));
    RefreshView();
    FollowView();
}

const Matrix4& CLight::SelectCrop(int index) {
    if (index >= 0) {
        m_nCurrCrop = index;
    }
    return GetCurrentCrop();
}

const Matrix4& CLight::GetCurrentCrop() const {
    if (m_nCurrCrop >= 0 && m_nCurrCrop < static_cast<int>(m_vCrops.size())) {
        return m_vCrops[static_cast<size_t>(m_nCurrCrop)].m_mProjection;
    }
    return m_mProjection;
}

void CLight::UpdateCascades(CCamera& camera) {
    std::vector<float> splits = camera.m_vSplits;
    if (splits.size() < 2) {
        splits = {camera.m_fNear, camera.m_fFar};
    }
    const int n = static_cast<int>(splits.size()) - 1;
    if (m_bAlignUp) {
        const Vector3 cameraBack(row(camera.m_mView, 2));
        const Vector3 lightBack(row(m_mView, 2));
        // Within about 8 degrees of parallel, the camera's view direction is too close to the
        // light's to serve as up, so the camera's own up is used. Either way the previous m_vUp is
        // overwritten.
        if (std::fabs(dot(lightBack, cameraBack)) > 0.99f) {
            m_vUp = Vector3(row(camera.m_mView, 1));
        } else {
            m_vUp = -cameraBack;
        }
        RefreshView();
    }
    m_vSplits = splits;
    int atlas = 1;  // the smallest power of two that holds n
    while (atlas < n) {
        atlas *= 2;
    }
    m_vCrops.resize(static_cast<size_t>(n));
    float offset = 0.0f;
    for (int i = 0; i < n; ++i) {
        Vector3 corners[8];
        camera.GetFrustumCorners(corners, splits[static_cast<size_t>(i)], splits[static_cast<size_t>(i) + 1]);
        CropProjection& crop = m_vCrops[static_cast<size_t>(i)];
        crop.m_mProjection = BuildCropMatrix(corners, 8);
        crop.m_fOffset = offset;
        // The first atlas - n bands are twice as wide, which makes the widths add up to 1. Three
        // cascades give an atlas of 4, widths 0.5, 0.25, 0.25 and offsets 0, 0.5, 0.75.
        crop.m_fWidth = (i < atlas - n ? 2.0f : 1.0f) / static_cast<float>(atlas);
        offset += crop.m_fWidth;
    }
    // GetFrustumCorners left the camera on the last slice's depth range.
    camera.SetNearFar(splits.front(), splits.back());
}

Matrix4 CLight::BuildCropMatrix(const Vector3* points, int count) const {
    const Matrix4 lightViewProjection = m_mProjection * m_mView;
    Vector3 lo(1e38f);
    Vector3 hi(-1e38f);
    for (int i = 0; i < count; ++i) {
        const Vector4 p = lightViewProjection * Vector4(points[i], 1.0f);
        const Vector3 q = Vector3(p) / p.w;
        lo = minPerElem(lo, q);
        hi = maxPerElem(hi, q);
    }
    const Vector3 scale = 2.0f / (hi - lo);
    Matrix4 crop(1.0f);
    crop[0][0] = scale.x;
    crop[1][1] = scale.y;
    crop[2][2] = scale.z;
    // If x runs from 0 to 0.5, the scale is 4 and the shift -1, so the ends land on -1 and 1. The
    // points must differ on each axis, or the division is by zero.
    crop[3] = Vector4(-(hi + lo) / (hi - lo), 1.0f);
    return crop * m_mProjection;
}

void CLight::FollowView() {
    if (m_vLightPosition.w == 0.0f) {
        const Vector3 back(row(m_mView, 2));
        m_vLightPosition = Vector4(back, 0.0f);
    }
}

}  // namespace Hollo3D
