#pragma once
// A camera move: angles, distance and a point each go from start to end with the progress. Around
// the targets (orbit) the point is the target and the distance the target's; otherwise the point
// is the eye and the distance 0. Each angle turns the short way round (350 to 10 degrees passes 0).

#include "game3d/core/CTransitPosition.h"
#include "game3d/core/Vectormath.h"

namespace Hollo3D {

class CCamera;

class CTransitCamera : public CTransitPosition {
public:
    // Takes both ends from the cameras; duration = seconds, elapsed and progress 0.
    virtual void Start(const CCamera& from, const CCamera& to, bool orbit, float seconds);
    // Puts the camera where the progress says.
    virtual void Apply(CCamera& camera) const;

    Vector3 m_vPointStart{0.0f};
    Vector3 m_vPointEnd{0.0f};
    Vector3 m_vAngleStart{0.0f};  // yaw, pitch, roll
    Vector3 m_vAngleEnd{0.0f};    // the end's angles, each within half a turn of its start
    float m_fDistanceStart = 0.0f;
    float m_fDistanceEnd = 0.0f;
};

}  // namespace Hollo3D
