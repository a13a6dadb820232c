/*
 * Holds one uniform's value in a union and sends it to the program when applied. The setters do
 * not check the uniform's type; apply picks the union member by that type, so the setter used must
 * suit the uniform. Setting plain data drops an earlier callback, and setting a callback makes
 * apply ignore the data.
 */
#include "engine/renderer/UniformValue.h"

#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLStateCache.h"

#include <cstring>

namespace lumo2d {

UniformValue::UniformValue() : UniformValue(nullptr, nullptr) {}

UniformValue::UniformValue(Uniform* uniform, GLProgram* glprogram) : m_uniform(uniform), m_glprogram(glprogram) {
    // Clears the whole union, so a value applied before any setter sends zeros whichever type is
    // read.
    std::memset(&m_value, 0, sizeof(m_value));
}

void UniformValue::setVec4(const Vec4& value) {
    m_callback.reset();
    m_value.v4Value[0] = value.x;
    m_value.v4Value[1] = value.y;
    m_value.v4Value[2] = value.z;
    m_value.v4Value[3] = value.w;
    m_useCallback = false;
}

void UniformValue::setCallback(const Callback& callback) {
    // The callable is copied. It must have a target, since calling an empty std::function throws.
    m_callback = std::make_unique<Callback>(callback);
    m_useCallback = true;
}

void UniformValue::setTexture(GLuint textureId, GLuint textureUnit) {
    m_callback.reset();
    m_value.tex.textureId = textureId;
    m_value.tex.textureUnit = textureUnit;
    m_useCallback = false;
}

void UniformValue::apply() {
    if (m_uniform == nullptr || m_glprogram == nullptr) {
        return;
    }
    if (m_useCallback) {
        (*m_callback)(m_glprogram, m_uniform);
        return;
    }
    const GLint location = m_uniform->location;
    // On a GL_FLOAT_VEC2 uniform, setVec4 with (1, 2, 3, 4) sends 1 and 2. Types not listed send
    // nothing.
    switch (m_uniform->type) {
        case GL_INT:
            m_glprogram->setUniformLocationWith1i(location, m_value.intValue);
            break;
        case GL_FLOAT:
            m_glprogram->setUniformLocationWith1f(location, m_value.floatValue);
            break;
        case GL_FLOAT_VEC2:
            m_glprogram->setUniformLocationWith2f(location, m_value.v2Value[0], m_value.v2Value[1]);
            break;
        case GL_FLOAT_VEC3:
            m_glprogram->setUniformLocationWith3f(location, m_value.v3Value[0], m_value.v3Value[1], m_value.v3Value[2]);
            break;
        case GL_FLOAT_VEC4:
            m_glprogram->setUniformLocationWith4f(location, m_value.v4Value[0], m_value.v4Value[1], m_value.v4Value[2],
                                                  m_value.v4Value[3]);
            break;
        case GL_FLOAT_MAT4:
            m_glprogram->setUniformLocationWithMatrix4fv(location, m_value.matrixValue, 1);
            break;
        case GL_SAMPLER_2D:
            // The sampler receives the unit number, not the texture name: texture 7 on unit 1 sets
            // the uniform to 1 and binds 7 there.
            m_glprogram->setUniformLocationWith1i(location, static_cast<GLint>(m_value.tex.textureUnit));
            GL::bindTexture2DN(m_value.tex.textureUnit, m_value.tex.textureId);
            break;
        default:
            break;
    }
}

}  // namespace lumo2d
