#pragma once
// Lit bodies that receive one shadow map: the depth texture on unit 1, read through the light's
// current crop projection.

#include "game3d/render/CProgramLighting.h"

namespace Hollo3D {

class CProgramShadowmap : public CProgramLighting {
public:
    // The lighting program's uploads, then MatrixShadowmap = bias x crop x light view x model,
    // the bias taking clip space -1 .. 1 to texture space 0 .. 1.
    void ActiveMatrix(const Matrix4& projection, const Matrix4& view, const Matrix4& model) override;
    void InitParam() override;

    int32_t m_nMatrixShadowmap = -1;
    int32_t m_nSamplerShadowmap = -1;
};

}  // namespace Hollo3D
