#pragma once
// The 3D body of a scene: a cached geometry or model placed by an eye (Euler angles and position).
// It holds one cache reference on each model. An animation model, when given, moves the body's
// node matrices with the body's clip frame.

#include "game3d/core/CBodyAnim.h"
#include "game3d/core/Vectormath.h"
#include "game3d/scene/CEye.h"

#include <memory>

namespace Hollo3D {

class CCache;
class CModelPOD;

class CBodyModel : public CBodyAnim, public Matrix4, public CEye {
public:
    // With a model: FLAG_LIT when it has normals, else FLAG_SIMPLE.
    explicit CBodyModel(CCache* model);
    ~CBodyModel() override;
    CBodyModel(const CBodyModel&) = delete;
    CBodyModel& operator=(const CBodyModel&) = delete;

    // The clip, then the node matrices of an animated animation model at the body's frame.
    void Update(double seconds) override;
    // The eye's matrix; with FLAG_Z_UP the new y axis is the old z and the new z the old -y.
    const Matrix4& RefreshMatrix();
    // A bounding sphere of radius above 0 that touches the engine's view frustum.
    bool IsVisible() const;
    // Holds the model (one reference) and makes one node matrix per node of it.
    void SetAnimModel(CModelPOD* model);

    CCache* m_pModel = nullptr;         // a CGeom or a CModelPOD
    CModelPOD* m_pAnimModel = nullptr;  // none in the game
    std::unique_ptr<Matrix4[]> m_pNodeMatrices;
    Vector4 m_vColor{1.0f, 1.0f, 1.0f, 1.0f};
    float m_fReflectivity = 0.0f;
};

}  // namespace Hollo3D
