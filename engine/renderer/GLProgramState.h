#pragma once
// A GL program with values for its user uniforms and vertex attributes, applied before a draw:
// program, built-in uniforms, attributes, uniforms. Nodes get theirs from the program-state cache,
// so every node drawing with one program shares one state and its uniform values; a node that
// needs its own value sets it each time it draws.

#include "engine/base/Mat4.h"
#include "engine/base/Ref.h"
#include "engine/base/Vec4.h"
#include "engine/renderer/UniformValue.h"
#include "engine/renderer/VertexAttribValue.h"

#include <cstdint>
#include <string>
#include <unordered_map>

namespace lumo2d {

class GLProgram;

class GLProgramState : public Ref {
public:
    // The cached state of a built-in program; null, creating nothing, for an unknown name.
    static GLProgramState* getOrCreateWithGLProgramName(const std::string& glProgramName);

    GLProgramState() = default;
    ~GLProgramState() override;

    bool init(GLProgram* program);

    GLProgram* getGLProgram() const { return m_glprogram; }
    size_t getUniformCount() const { return m_uniforms.size(); }
    uint32_t getVertexAttribsFlags() const { return m_vertexAttribsFlags; }

    void apply(const Mat4& modelView);
    void applyGLProgram(const Mat4& modelView);
    void applyAttributes(bool applyAttribFlags = true);
    void applyUniforms();

    UniformValue* getUniformValue(const std::string& name);
    void setUniformVec4(const std::string& uniformName, const Vec4& value);
    void setUniformCallback(const std::string& uniformName, const UniformValue::Callback& callback);

private:
    void updateUniformsAndAttributes();

    bool m_uniformAttributeValueDirty = true;
    std::unordered_map<std::string, GLint> m_uniformsByName;
    std::unordered_map<GLint, UniformValue> m_uniforms;
    std::unordered_map<std::string, VertexAttribValue> m_attributes;
    uint32_t m_vertexAttribsFlags = 0;
    GLProgram* m_glprogram = nullptr;  // retained
};

}  // namespace lumo2d
