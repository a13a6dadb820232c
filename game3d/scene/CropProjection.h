#pragma once
// One shadow cascade: the light's projection cropped to the cascade, and the band of the
// shadow-map atlas it draws into (fractions of the atlas width).

#include "game3d/core/Vectormath.h"

namespace Hollo3D {

struct CropProjection {
    Matrix4 m_mProjection{1.0f};
    float m_fOffset = 0.0f;
    float m_fWidth = 0.0f;
};

}  // namespace Hollo3D
