#pragma once
// The 3D view: a projection and an eye that either looks at a target from a distance (orbit
// style) or just stands somewhere. The view matrix takes world to camera space, the camera
// matrix back. With all angles 0 the camera looks along +x with z up. A camera owns at most one
// running move (MoveTo), which Update steps and applies.

#include "game3d/core/CTransition.h"
#include "game3d/core/Vectormath.h"
#include "game3d/scene/CEye.h"
#include "game3d/scene/CProjection.h"

#include <memory>
#include <vector>

namespace Hollo3D {

class CTransitCamera;

class CCamera : public CProjection, public CEye {
public:
    CCamera();
    CCamera(const CCamera&) = delete;
    CCamera& operator=(const CCamera&) = delete;
    virtual ~CCamera();

    // Steps a running move by the seconds and applies it.
    virtual void Update(float seconds);
    // Stores the angles, then RefreshFromEuler.
    virtual void SetEuler(float yaw, float pitch, float roll, float distance);
    // rotation's rows are the view's rows. With a distance above 0 the eye moves to that distance
    // from the target along the third row; otherwise the target moves in front of the eye.
    virtual void SetView(const Matrix3& rotation, float distance);
    // Looks from the position at the target with the up vector (y up when looking straight up or
    // down), and takes the angles from the view direction.
    virtual void RefreshView();
    // The view from the angles, through SetView.
    virtual void RefreshFromEuler(float distance);
    // Moves to the other camera's place over the seconds along the curve: around the targets when
    // orbit, between the eye positions otherwise; withView moves viewport, field of view and depth
    // range too. Replaces any running move.
    virtual void MoveTo(const CCamera& to, bool orbit, float seconds, ENUM_INTERPOLATION curve, bool withView);

    // Takes projection, viewport, depth range, matrices, angles, position, target, up and distance;
    // drops this camera's move.
    void CopyFrom(const CCamera& other);
    // count + 1 split distances from near to far, mixing logarithmic (lambda 1) and even (0) steps.
    void SetSplits(int count, float lambda);
    // Sets the depth range, then gives the frustum's corners in world space: near plane first, x
    // fastest, then y.
    void GetFrustumCorners(Vector3 out[8], float nearDistance, float farDistance);
    // Mirrors the view in a world plane (unit normal).
    void Reflect(const Vector4& plane);
    // Makes a world plane the projection's near plane (oblique clipping); points behind it clip.
    void SetClipPlane(const Vector4& plane);

    const CTransitCamera* GetTransition() const { return m_pTransition.get(); }

    Matrix4 m_mView{1.0f};
    Matrix4 m_mCamera{1.0f};
    Vector3 m_vTarget{1.0f, 0.0f, 0.0f};
    Vector3 m_vUp{0.0f, 0.0f, 1.0f};
    float m_fDistance = 1.0f;
    std::vector<float> m_vSplits;

private:
    void SetViewMatrix(const Matrix3& rotation);

    std::unique_ptr<CTransitCamera> m_pTransition;
};

}  // namespace Hollo3D
