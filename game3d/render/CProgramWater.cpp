/*
 * Feeds the water surface's shader what the lighting program does not send: the plane's axes, the
 * wave layers, the distortion and two more textures. InitParam finds the locations and ties the
 * samplers to their units; SetTangentSpace and SetWaterTextures then send the values for a draw.
 * Uniforms go to the program in use, so this one has to be current for these calls.
 */
#include "game3d/render/CProgramWater.h"

#include "game3d/core/CAppEngine.h"
#include "game3d/core/CTexture.h"
#include "game3d/render/ProgramUniforms.h"
#include "game3d/scene/CEffectWater.h"
#include "game3d/scene/CLight.h"
#include "platform/gl/GLFunctions.h"

namespace Hollo3D {

void CProgramWater::InitParam() {
    CProgramLighting::InitParam();
    const plat::gl::GLFunctions& gl = plat::gl::api();
    m_nBumpTranslateScale0 = gl.glGetUniformLocation(m_nProgram, "BumpTranslateScale0");
    m_nBumpTranslateScale1 = gl.glGetUniformLocation(m_nProgram, "BumpTranslateScale1");
    m_nWaveDistortion = gl.glGetUniformLocation(m_nProgram, "WaveDistortion");
    m_nAxisTangent = gl.glGetUniformLocation(m_nProgram, "AxisTangent");
    m_nAxisBinormal = gl.glGetUniformLocation(m_nProgram, "AxisBinormal");
    m_nAxisNormal = gl.glGetUniformLocation(m_nProgram, "AxisNormal");
    // A sampler's unit is stored in the program, so setting it once here is enough.
    gl.glUniform1i(gl.glGetUniformLocation(m_nProgram, "NormalTex"), 1);
    gl.glUniform1i(gl.glGetUniformLocation(m_nProgram, "RefractionTex"), 2);
}

void CProgramWater::SetTangentSpace(const Vector3& tangent, const Vector3& binormal, const Vector3& normal) {
    if (m_pLight != nullptr) {
        // A dot product with each axis gives the light's coordinates in the plane's basis: with
        // normal (0, 1, 0) a light at (3, 5, 2) gets 5 as its third coordinate. Without a light
        // the uniform keeps its earlier value.
        const Vector3 light(m_pLight->m_vLightPosition);
        plat::gl::api().glUniform3f(m_nLightPosition, dot(light, tangent), dot(light, binormal), dot(light, normal));
    }
    SetUniform3(m_nAxisTangent, tangent);
    SetUniform3(m_nAxisBinormal, binormal);
    SetUniform3(m_nAxisNormal, normal);
}

void CProgramWater::SetWaterTextures(const CTexture* refraction, const CEffectWater& water) {
    const plat::gl::GLFunctions& gl = plat::gl::api();
    if (refraction == nullptr) {
        CTexture::CreateWhite();
        refraction = CAppEngine::m_pTexWhite;
    }
    gl.glActiveTexture(GL_TEXTURE1);
    // Binding 0 when there is no normal map keeps a texture left on unit 1 by another pass from
    // being read as waves.
    gl.glBindTexture(GL_TEXTURE_2D, water.m_pNormalTexture != nullptr ? water.m_pNormalTexture->m_nTexture : 0);
    gl.glActiveTexture(GL_TEXTURE2);
    gl.glBindTexture(GL_TEXTURE_2D, refraction->m_nTexture);
    // Later binds that name no unit, such as the reflection texture's, count on unit 0 being
    // active.
    gl.glActiveTexture(GL_TEXTURE0);
    SetUniform4(m_nBumpTranslateScale0, water.m_vBumpTranslateScale[0]);
    SetUniform4(m_nBumpTranslateScale1, water.m_vBumpTranslateScale[1]);
    SetUniform1(m_nWaveDistortion, water.m_fWaveDistortion);
}

}  // namespace Hollo3D
