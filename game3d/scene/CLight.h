#pragma once
// The scene's light: a camera whose view renders the shadow maps. Orthographic by construction
// (30 x 30, depth 1..50). With w = 0 its position is a direction, kept equal to the third row of
// its view. UpdateCascades splits the main camera's frustum into cascades, each with the light's
// projection cropped to it and a band of the shadow-map atlas.

#include "game3d/core/Vectormath.h"
#include "game3d/scene/CCamera.h"
#include "game3d/scene/CropProjection.h"

#include <vector>

namespace Hollo3D {

class CLight : public CCamera {
public:
    CLight();

    // The camera's, then a directional light takes its view's third row as its direction.
    void RefreshFromEuler(float distance) override;

    // Looks along the direction at the target, from at least 1 away.
    void SetDirection(const Vector3& direction);
    // A valid index selects that crop; one past the crops the light's own projection; a negative
    // index keeps the present choice. Returns the chosen matrix.
    const Matrix4& SelectCrop(int index);
    const Matrix4& GetCurrentCrop() const;
    // One cascade per pair of the camera's split distances (its near and far when it has none);
    // the camera's depth range ends as its first and last split.
    void UpdateCascades(CCamera& camera);
    // The light's projection cropped so that the points, seen by the light, fill the clip cube.
    Matrix4 BuildCropMatrix(const Vector3* points, int count) const;

    Vector4 m_vAmbient{0.2f, 0.2f, 0.2f, 1.0f};
    Vector4 m_vDiffuse{0.8f, 0.8f, 0.8f, 1.0f};
    Vector4 m_vSpecular{0.8f, 0.8f, 0.8f, 1.0f};
    Vector4 m_vLightPosition{0.0f, 0.0f, 1.0f, 0.0f};  // w = 0: a direction
    Vector3 m_vSpotDirection{0.0f, 0.0f, -1.0f};
    float m_fSpotExponent = 100.0f;
    float m_fSpotCutoff = 180.0f;  // degrees
    bool m_bShadow = true;
    bool m_bCascadeTint = false;
    bool m_bAlignUp = true;
    std::vector<CropProjection> m_vCrops;

private:
    void FollowView();

    int m_nCurrCrop = -1;  // into m_vCrops; -1 (or past the end) the light's own projection
};

}  // namespace Hollo3D
