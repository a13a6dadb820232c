/*
 * Adds one matrix to the lighting program's uploads, the one that takes a model's points to the
 * shadow map's texture space. InitParam finds the locations, and ActiveMatrix then sends the
 * matrix for the model about to be drawn.
 */
#include "game3d/render/CProgramShadowmap.h"

#include "game3d/render/ProgramUniforms.h"
#include "game3d/scene/CLight.h"
#include "platform/gl/GLFunctions.h"

namespace Hollo3D {

void CProgramShadowmap::InitParam() {
    CProgramLighting::InitParam();
    const plat::gl::GLFunctions& gl = plat::gl::api();
    m_nMatrixShadowmap = gl.glGetUniformLocation(m_nProgram, "MatrixShadowmap");
    m_nSamplerShadowmap = LookUpSampler(m_nProgram, "SamplerShadowmap", 1);
}

void CProgramShadowmap::ActiveMatrix(const Matrix4& projection, const Matrix4& view, const Matrix4& model) {
    CProgramLighting::ActiveMatrix(projection, view, model);
    // Given column by column, so the last four numbers are the translation: -1 becomes -1 * 0.5 +
    // 0.5 = 0, and 1 becomes 1.
    const Matrix4 bias(0.5f, 0.0f, 0.0f, 0.0f,  //
                       0.0f, 0.5f, 0.0f, 0.0f,  //
                       0.0f, 0.0f, 0.5f, 0.0f,  //
                       0.5f, 0.5f, 0.5f, 1.0f);
    SetUniformMatrix(m_nMatrixShadowmap, bias * m_pLight->SelectCrop(-1) * m_pLight->m_mView * model);
}

}  // namespace Hollo3D
