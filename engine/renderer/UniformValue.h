#pragma once
// The value of one user uniform in a program state: plain data read by the uniform's GL type, or a
// callback that sets the uniform itself. Applied through the program's cached setters.

#include "engine/base/Vec4.h"
#include "platform/gl/GLFunctions.h"

#include <functional>
#include <memory>

namespace lumo2d {

class GLProgram;
struct Uniform;

class UniformValue {
public:
    using Callback = std::function<void(GLProgram*, Uniform*)>;

    UniformValue();
    UniformValue(Uniform* uniform, GLProgram* glprogram);

    void setVec4(const Vec4& value);
    void setCallback(const Callback& callback);
    // A sampler: the texture is bound on `textureUnit` and the uniform set to that unit.
    void setTexture(GLuint textureId, GLuint textureUnit);
    void apply();

    Uniform* getUniform() const { return m_uniform; }
    void setUniform(Uniform* uniform) { m_uniform = uniform; }

private:
    Uniform* m_uniform;
    GLProgram* m_glprogram;  // not retained
    bool m_useCallback = false;
    union {
        GLint intValue;
        GLfloat floatValue;
        GLfloat v2Value[2];
        GLfloat v3Value[3];
        GLfloat v4Value[4];
        GLfloat matrixValue[16];
        struct {
            GLuint textureId;
            GLuint textureUnit;
        } tex;
    } m_value;
    std::unique_ptr<Callback> m_callback;  // set while m_useCallback
};

}  // namespace lumo2d
