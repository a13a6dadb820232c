/*
 * Caches where a program keeps its light and material uniforms, so that later uploads need no
 * lookup by name.
 */
#include "game3d/render/CShaderLighting.h"

#include "game3d/render/ProgramUniforms.h"
#include "platform/gl/GLFunctions.h"

namespace Hollo3D {

void CShaderLighting::InitParamProgram(uint32_t program) {
    const plat::gl::GLFunctions& gl = plat::gl::api();
    m_nColorAmbient = gl.glGetUniformLocation(program, "ColorAmbient");
    m_nColorDiffuse = gl.glGetUniformLocation(program, "ColorDiffuse");
    m_nColorSpecular = gl.glGetUniformLocation(program, "ColorSpecular");
    m_nShininess = gl.glGetUniformLocation(program, "Shininess");
    m_nLightPosition = gl.glGetUniformLocation(program, "LightPosition");
    // glUniform1f writes to the program in use, not to the one passed here.
    SetUniform1(m_nShininess, 0.0f);
}

}  // namespace Hollo3D
