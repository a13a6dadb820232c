#pragma once
// A camera's projection: perspective when the field of view is above 0, orthographic otherwise,
// over a viewport and a depth range. In orthographic mode the viewport's x and y are the centre of
// the view and the scale is world units per viewport pixel.

#include "game3d/core/Vectormath.h"

#include <cstdint>

namespace Hollo3D {

class CProjection {
public:
    CProjection();

    // Stores the viewport and rebuilds the projection.
    void SetViewport(int32_t x, int32_t y, int32_t width, int32_t height);
    // Rebuilds the projection from the present values.
    void UpdateProjection();
    // Stores the depth range, the nearer distance first, and rebuilds.
    void SetNearFar(float nearDistance, float farDistance);
    // The depth-buffer value (0 at near, 1 at far) of a point that far in front of the camera.
    float DepthOf(float distance) const;

    Matrix4 m_mProjection{1.0f};
    int32_t m_nViewX = 0;
    int32_t m_nViewY = 0;
    int32_t m_nViewWidth = 800;
    int32_t m_nViewHeight = 600;
    float m_fNear = 1.0f;
    float m_fFar = 1000.0f;
    float m_fFov = 45.0f;  // degrees
    float m_fOrthoScale = 1.0f;
};

}  // namespace Hollo3D
