#pragma once
// A program that also knows where the camera stands in model space (EyePosition): the base of the
// reflective sky box and of the lighting programs. Its material is only a constant colour; the
// pass binds what textures it needs itself.

#include "game3d/render/CProgram.h"

namespace Hollo3D {

class CProgramEye : public CProgram {
public:
    // Model-view and model-view-projection (no projection alone), then the eye position: the
    // translation of the inverse model-view.
    void ActiveMatrix(const Matrix4& projection, const Matrix4& view, const Matrix4& model) override;
    // The constant colour only.
    void SetMaterial(const CMaterial& material, const Vector4& color) override;
    void InitParam() override;
    virtual void SetEyePosition(const Vector3& position);

    int32_t m_nEyePosition = -1;
};

}  // namespace Hollo3D
