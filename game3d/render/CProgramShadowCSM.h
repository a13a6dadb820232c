#pragma once
// Lit bodies that receive up to four shadow cascades, each drawn in its own horizontal band of one
// shared depth texture (unit 1). The fragment's depth picks the cascade: the first whose far split
// lies beyond it.

#include "game3d/render/CProgramLighting.h"

namespace Hollo3D {

class CProgramShadowCSM : public CProgramLighting {
public:
    static constexpr int kMaxCascades = 4;

    // The lighting program's uploads, then per cascade (the light's first four crops) the matrix
    // into its band of the shadow map, and the depth-buffer values of the cascades' far splits
    // under the projection (2.0, beyond every depth, for the cascades there are not).
    void ActiveMatrix(const Matrix4& projection, const Matrix4& view, const Matrix4& model) override;
    void InitParam() override;

    int32_t m_nMatrixCSM = -1;
    int32_t m_nDepthCSM = -1;
    int32_t m_nSamplerShadowmap = -1;
};

}  // namespace Hollo3D
