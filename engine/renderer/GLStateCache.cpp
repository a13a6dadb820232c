/*
 * Shadows a slice of GL state in one State object and compares each request with it before calling
 * GL. Setters update the shadow together with the GL call, so the order of the two does not matter
 * to callers. Deleting a program or texture removes its name from the shadow, and the invalidate
 * functions swap in a fresh State.
 */
#include "engine/renderer/GLStateCache.h"

#include "engine/base/Configuration.h"
#include "engine/base/Director.h"

namespace lumo2d::GL {

namespace {

// Marks a value as unknown, so the next request does not match it and reaches GL. Zero would not
// do, since 0 is a valid argument for unbinding a program or texture.
constexpr GLuint kNone = 0xFFFFFFFFu;
constexpr GLuint kMaxActiveTexture = 16;
constexpr int kMaxVertexAttribs = 16;

struct State {
    GLuint currentShaderProgram = kNone;
    GLuint currentBoundTexture[kMaxActiveTexture] = {kNone, kNone, kNone, kNone, kNone, kNone, kNone, kNone,
                                                     kNone, kNone, kNone, kNone, kNone, kNone, kNone, kNone};
    GLenum blendingSource = kNone;
    GLenum blendingDest = kNone;
    GLenum activeTexture = kNone;
    // The mask and the VAO start at 0, as in a new GL context, not as unknown.
    uint32_t vertexAttributeFlags = 0;
    GLuint VAO = 0;
};

State& state() {
    static State s;
    return s;
}

}  // namespace

void invalidateStateCache() {
    if (Director* director = Director::getExistingInstance()) {
        director->resetMatrixStack();
    }
    State& s = state();
    GLenum activeTexture = s.activeTexture;
    s = State();
    s.activeTexture = activeTexture;
}

void invalidateBindings() {
    state() = State();
}

void deleteProgram(GLuint program) {
    State& s = state();
    // GL may give a deleted name to a new program; were it still remembered, useProgram would skip
    // the call for the new one.
    if (program == s.currentShaderProgram) {
        s.currentShaderProgram = kNone;
    }
    plat::gl::api().glDeleteProgram(program);
}

void useProgram(GLuint program) {
    State& s = state();
    if (program != s.currentShaderProgram) {
        s.currentShaderProgram = program;
        plat::gl::api().glUseProgram(program);
    }
}

void setProjectionMatrixDirty() {}

void blendFunc(GLenum sfactor, GLenum dfactor) {
    State& s = state();
    if (sfactor == s.blendingSource && dfactor == s.blendingDest) {
        return;
    }
    s.blendingSource = sfactor;
    s.blendingDest = dfactor;
    const plat::gl::GLFunctions& gl = plat::gl::api();
    if (sfactor == GL_ONE && dfactor == GL_ZERO) {
        gl.glDisable(GL_BLEND);
    } else {
        gl.glEnable(GL_BLEND);
        gl.glBlendFunc(sfactor, dfactor);
    }
}

void bindTexture2D(GLuint textureId) {
    bindTexture2DN(0, textureId);
}

void bindTexture2DN(GLuint textureUnit, GLuint textureId) {
    State& s = state();
    // The range test comes first because it guards the array index. Returning here leaves the
    // active unit as it was.
    if (textureUnit >= kMaxActiveTexture || s.currentBoundTexture[textureUnit] == textureId) {
        return;
    }
    s.currentBoundTexture[textureUnit] = textureId;
    const plat::gl::GLFunctions& gl = plat::gl::api();
    if (s.activeTexture != GL_TEXTURE0 + textureUnit) {
        s.activeTexture = GL_TEXTURE0 + textureUnit;
        gl.glActiveTexture(s.activeTexture);
    }
    gl.glBindTexture(GL_TEXTURE_2D, textureId);
}

void deleteTexture(GLuint textureId) {
    // One texture can be bound to several units, so the whole array is searched.
    for (GLuint& bound : state().currentBoundTexture) {
        if (bound == textureId) {
            bound = kNone;
        }
    }
    plat::gl::api().glDeleteTextures(1, &textureId);
}

void bindVAO(GLuint vaoId) {
    State& s = state();
    if (s.VAO == vaoId || !Configuration::getInstance()->supportsShareableVAO()) {
        return;
    }
    s.VAO = vaoId;
    plat::gl::api().glBindVertexArrayOES(vaoId);
}

void enableVertexAttribs(uint32_t flags) {
    // Enabled arrays belong to the bound VAO, and the remembered mask describes VAO 0.
    bindVAO(0);
    State& s = state();
    const plat::gl::GLFunctions& gl = plat::gl::api();
    for (int i = 0; i < kMaxVertexAttribs; ++i) {
        uint32_t bit = 1u << i;
        // With 7 remembered and 5 requested, only bit 1 differs, so attribute 1 is disabled and 0
        // and 2 get no call.
        if ((flags & bit) != (s.vertexAttributeFlags & bit)) {
            if ((flags & bit) != 0) {
                gl.glEnableVertexAttribArray(static_cast<GLuint>(i));
            } else {
                gl.glDisableVertexAttribArray(static_cast<GLuint>(i));
            }
        }
    }
    s.vertexAttributeFlags = flags;
}

}  // namespace lumo2d::GL
