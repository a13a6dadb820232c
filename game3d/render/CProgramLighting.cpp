/*
 * Adds the light, the fog plane and the lit material colours to the eye program's uploads.
 * InitParam collects the locations of all three bases from one linked program. Light and fog plane
 * are moved into model space for each model, so ActiveMatrix must run again when either of them or
 * the model changes.
 */
#include "game3d/render/CProgramLighting.h"

#include "game3d/core/CMaterial.h"
#include "game3d/core/Check.h"
#include "game3d/core/MathHelpers.h"
#include "game3d/render/ProgramUniforms.h"
#include "game3d/scene/CLight.h"
#include "platform/gl/GLFunctions.h"

namespace Hollo3D {

void CProgramLighting::InitParam() {
    CProgramEye::InitParam();
    CShaderLighting::InitParamProgram(m_nProgram);
    CShaderFog::InitParamProgram(m_nProgram);
}

void CProgramLighting::ActiveMatrix(const Matrix4& projection, const Matrix4& view, const Matrix4& model) {
    CProgramEye::ActiveMatrix(projection, view, model);
    HOLLO_CHECK(m_pLight);
    const Matrix4 inverseModel = inverse(model);
    Vector4 light = inverseModel * m_pLight->m_vLightPosition;
    // The length covers all four components and must not be 0. With w 0, (0, 3, 4, 0) becomes (0,
    // 0.6, 0.8).
    light /= length(light);
    plat::gl::api().glUniform3f(m_nLightPosition, light.x, light.y, light.z);
    if (m_nFogPlane != -1 && m_pFogPlane != nullptr) {
        // Negated in a copy, so the shared fog plane keeps its value for the next model.
        Vector4 plane = -*m_pFogPlane;
        TransformPlane(plane, inverseModel, model);
        SetUniform4(m_nFogPlane, plane);
    }
}

void CProgramLighting::SetMaterial(const CMaterial& material, const Vector4& color) {
    // Skips the eye program's version on purpose: that one sets only the colour and would leave
    // the texture unbound.
    CProgram::SetMaterial(material, color);
    HOLLO_CHECK(m_pLight);
    // Ambient and specular drop alpha; the diffuse product keeps it as its fourth component. The
    // specular product uses the light's diffuse colour.
    SetUniform3(m_nColorAmbient, Vector3(color * m_pLight->m_vAmbient * material.m_vColor));
    SetUniform4(m_nColorDiffuse, color * m_pLight->m_vDiffuse * material.m_vColor);
    SetUniform3(m_nColorSpecular, Vector3(color * m_pLight->m_vDiffuse * material.m_vSpecular));
    SetUniform1(m_nShininess, material.m_fShininess);
}

}  // namespace Hollo3D
