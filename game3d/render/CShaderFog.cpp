/*
 * Finds where a program keeps its three fog uniforms; a name the program does not use leaves its
 * location at -1.
 */
#include "game3d/render/CShaderFog.h"

#include "platform/gl/GLFunctions.h"

namespace Hollo3D {

void CShaderFog::InitParamProgram(uint32_t program) {
    const plat::gl::GLFunctions& gl = plat::gl::api();
    m_nFogPlane = gl.glGetUniformLocation(program, "FogPlane");
    m_nFogColor = gl.glGetUniformLocation(program, "FogColor");
    m_nFogDepth = gl.glGetUniformLocation(program, "FogDepth");
}

}  // namespace Hollo3D
