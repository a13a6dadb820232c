#pragma once
// A camera move that also moves the viewport (rounded to whole pixels), the field of view and the
// depth range.

#include "game3d/scene/CTransitCamera.h"

namespace Hollo3D {

class CTransitCameraView : public CTransitCamera {
public:
    void Start(const CCamera& from, const CCamera& to, bool orbit, float seconds) override;
    void Apply(CCamera& camera) const override;

    Vector4 m_vViewStart{0.0f, 0.0f, 800.0f, 600.0f};  // x, y, width, height
    Vector4 m_vViewEnd{0.0f, 0.0f, 800.0f, 600.0f};
    float m_fFovStart = 45.0f;
    float m_fFovEnd = 45.0f;
    float m_fNearStart = 1.0f;
    float m_fNearEnd = 1.0f;
    float m_fFarStart = 100.0f;
    float m_fFarEnd = 100.0f;
};

}  // namespace Hollo3D
