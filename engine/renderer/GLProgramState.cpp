/*
 * Pairs one program with stored values for its attributes and user uniforms, and sends them to GL
 * before a draw. init builds the entries from what the program reports, setters then change
 * uniform entries by name, and apply makes the program current before it sends their values. The
 * first applyGLProgram also refreshes the entries' links to the program and works out which
 * attribute arrays to enable.
 */
#include "engine/renderer/GLProgramState.h"

#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLProgramCache.h"
#include "engine/renderer/GLProgramStateCache.h"
#include "engine/renderer/GLStateCache.h"

namespace lumo2d {

GLProgramState* GLProgramState::getOrCreateWithGLProgramName(const std::string& glProgramName) {
    GLProgram* glprogram = GLProgramCache::getInstance()->getGLProgram(glProgramName);
    if (glprogram == nullptr) {
        return nullptr;
    }
    return GLProgramStateCache::getInstance()->getGLProgramState(glprogram);
}

GLProgramState::~GLProgramState() {
    if (m_glprogram != nullptr) {
        m_glprogram->release();
    }
}

// The program must not be null. It is retained because the entries made below are given pointers
// into its own maps.
bool GLProgramState::init(GLProgram* glprogram) {
    m_glprogram = glprogram;
    m_glprogram->retain();
    for (auto& [name, attribute] : m_glprogram->vertexAttribs()) {
        m_attributes.insert_or_assign(name, VertexAttribValue(&attribute));
    }
    for (auto& [name, uniform] : m_glprogram->userUniforms()) {
        // Values are kept by location and names map to locations, so a lookup by name takes two
        // steps while applyUniforms needs no names.
        m_uniforms.insert_or_assign(uniform.location, UniformValue(&uniform, m_glprogram));
        m_uniformsByName[name] = uniform.location;
    }
    return true;
}

void GLProgramState::updateUniformsAndAttributes() {
    for (const auto& [name, location] : m_uniformsByName) {
        m_uniforms[location].setUniform(m_glprogram->getUniform(name));
    }
    m_vertexAttribsFlags = 0;
    for (auto& [name, attribute] : m_attributes) {
        attribute.setVertexAttrib(m_glprogram->getVertexAttrib(name));
        if (attribute.isEnabled() && attribute.getVertexAttrib() != nullptr) {
            // With attributes 0 and 2 enabled the mask becomes 1 | 4 = 5.
            m_vertexAttribsFlags |= 1u << attribute.getVertexAttrib()->index;
        }
    }
    m_uniformAttributeValueDirty = false;
}

void GLProgramState::apply(const Mat4& modelView) {
    applyGLProgram(modelView);
    applyAttributes(true);
    applyUniforms();
}

void GLProgramState::applyGLProgram(const Mat4& modelView) {
    if (m_uniformAttributeValueDirty) {
        updateUniformsAndAttributes();
    }
    // glUniform calls act on the current program, so use must come before the built-ins here and
    // before applyUniforms.
    m_glprogram->use();
    m_glprogram->setUniformsForBuiltins(modelView);
}

void GLProgramState::applyAttributes(bool applyAttribFlags) {
    // With an empty mask, arrays switched on by earlier draws stay as they are.
    if (m_vertexAttribsFlags == 0) {
        return;
    }
    if (applyAttribFlags) {
        GL::enableVertexAttribs(m_vertexAttribsFlags);
    }
    for (auto& [name, attribute] : m_attributes) {
        attribute.apply();
    }
}

void GLProgramState::applyUniforms() {
    for (auto& [location, uniform] : m_uniforms) {
        uniform.apply();
    }
}

UniformValue* GLProgramState::getUniformValue(const std::string& name) {
    auto location = m_uniformsByName.find(name);
    if (location == m_uniformsByName.end()) {
        return nullptr;
    }
    auto value = m_uniforms.find(location->second);
    return value != m_uniforms.end() ? &value->second : nullptr;
}

void GLProgramState::setUniformVec4(const std::string& uniformName, const Vec4& value) {
    // A name the program does not have is ignored.
    if (UniformValue* uniform = getUniformValue(uniformName)) {
        uniform->setVec4(value);
    }
}

void GLProgramState::setUniformCallback(const std::string& uniformName, const UniformValue::Callback& callback) {
    if (UniformValue* uniform = getUniformValue(uniformName)) {
        uniform->setCallback(callback);
    }
}

}  // namespace lumo2d
