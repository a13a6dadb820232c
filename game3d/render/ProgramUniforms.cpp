/*
 * Guards GL uploads against names a program does not use. The uniform calls write to whichever
 * program is current, so glUseProgram comes before them.
 */
#include "game3d/render/ProgramUniforms.h"

#include "platform/gl/GLFunctions.h"

#include <glm/gtc/type_ptr.hpp>

namespace Hollo3D {

void SetUniformMatrix(int32_t location, const Matrix4& matrix) {
    if (location != -1) {
        // GL_FALSE because glm already stores columns one after the other, as GL reads them; ES 2
        // accepts no other value.
        plat::gl::api().glUniformMatrix4fv(location, 1, GL_FALSE, glm::value_ptr(matrix));
    }
}

void SetUniform1(int32_t location, float value) {
    if (location != -1) {
        plat::gl::api().glUniform1f(location, value);
    }
}

void SetUniform3(int32_t location, const Vector3& value) {
    if (location != -1) {
        plat::gl::api().glUniform3f(location, value.x, value.y, value.z);
    }
}

void SetUniform4(int32_t location, const Vector4& value) {
    if (location != -1) {
        plat::gl::api().glUniform4f(location, value.x, value.y, value.z, value.w);
    }
}

void SetConstantAttribute(int32_t location, const Vector4& value) {
    if (location != -1) {
        // Context state, not program state: vertices get this value while the attribute's array is
        // disabled. Without the guard, -1 would become a huge index and raise GL_INVALID_VALUE.
        plat::gl::api().glVertexAttrib4f(static_cast<GLuint>(location), value.x, value.y, value.z, value.w);
    }
}

int32_t LookUpSampler(uint32_t program, const char* name, int unit) {
    const plat::gl::GLFunctions& gl = plat::gl::api();
    const int32_t location = gl.glGetUniformLocation(program, name);
    if (location != -1) {
        // A sampler holds a unit number, 0 for GL_TEXTURE0, not a texture name.
        gl.glUniform1i(location, unit);
    }
    return location;
}

}  // namespace Hollo3D
