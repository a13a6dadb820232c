/*
 * Uploads the matrices of a draw and derives the camera's position in model space from the same
 * model-view. ActiveMatrix hands that position to the virtual SetEyePosition, so a derived class
 * can change how it is passed on.
 */
#include "game3d/render/CProgramEye.h"

#include "game3d/render/ProgramUniforms.h"
#include "platform/gl/GLFunctions.h"

#include <glm/gtc/type_ptr.hpp>

namespace Hollo3D {

void CProgramEye::InitParam() {
    CProgram::InitParam();
    m_nEyePosition = plat::gl::api().glGetUniformLocation(m_nProgram, "EyePosition");
}

void CProgramEye::ActiveMatrix(const Matrix4& projection, const Matrix4& view, const Matrix4& model) {
    const Matrix4 modelview = view * model;
    SetUniformMatrix(m_nModelview, modelview);
    const Matrix4 modelviewProjection = projection * modelview;
    plat::gl::api().glUniformMatrix4fv(m_nModelviewProjection, 1, GL_FALSE, glm::value_ptr(modelviewProjection));
    // The camera is the origin of view space, so the inverse's fourth column is its place in model
    // space. With an identity view and a model moved by (5, 0, 0), the eye is at (-5, 0, 0).
    SetEyePosition(Vector3(inverse(modelview)[3]));
}

void CProgramEye::SetMaterial(const CMaterial& /*material*/, const Vector4& color) {
    SetConstantAttribute(m_nColor, color);
}

void CProgramEye::SetEyePosition(const Vector3& position) {
    plat::gl::api().glUniform3f(m_nEyePosition, position.x, position.y, position.z);
}

}  // namespace Hollo3D
