#pragma once
// Fixtures for the renderer's tests: one over the recording GL driver, one over a real headless
// context drawing into a framebuffer object that tests read back. Both purge the director and the
// program caches that a test made, while their GL is still installed.

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Configuration.h"
#include "engine/base/Director.h"
#include "engine/base/PoolManager.h"
#include "engine/renderer/GLProgramCache.h"
#include "engine/renderer/GLProgramStateCache.h"
#include "engine/renderer/GLStateCache.h"
#include "platform/gl/EglContext.h"
#include "tests/support/graphics/RecordingGL.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace lumo2d::testing {

inline void purgeEngine() {
    PoolManager::getInstance()->getCurrentPool()->clear();
    if (Director* director = Director::getExistingInstance()) {
        director->end();
        director->mainLoop();
    }
    GLProgramCache::destroyInstance();
    GLProgramStateCache::destroyInstance();
    GL::invalidateStateCache();
    Configuration::destroyInstance();
}

class RecordingGLFixture : public ::testing::Test {
protected:
    void SetUp() override { GL::invalidateStateCache(); }
    void TearDown() override { purgeEngine(); }

    support::RecordingGL gl;
};

// A headless Mesa context made current, drawing into a framebuffer object of the given size.
struct HeadlessTarget {
    // "" when the target is ready, else why it is not.
    std::string open(int width, int height) {
        std::string error;
        context = plat::gl::EglContext::createHeadless(&error);
        if (context == nullptr) {
            return error;
        }
        if (!context->makeCurrent()) {
            return "the headless context cannot be made current";
        }
        const plat::gl::RenderTargetFunctions& rt = context->renderTarget();
        rt.glGenFramebuffers(1, &framebuffer);
        rt.glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        rt.glGenRenderbuffers(1, &colorbuffer);
        rt.glBindRenderbuffer(GL_RENDERBUFFER, colorbuffer);
        rt.glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8_OES, width, height);
        rt.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colorbuffer);
        if (rt.glCheckFramebufferStatus(GL_FRAMEBUFFER) != static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE)) {
            return "the framebuffer object is incomplete";
        }
        return "";
    }

    void close() {
        if (context == nullptr) {
            return;
        }
        const plat::gl::RenderTargetFunctions& rt = context->renderTarget();
        rt.glDeleteRenderbuffers(1, &colorbuffer);
        rt.glDeleteFramebuffers(1, &framebuffer);
        context->clearCurrent();
    }

    std::unique_ptr<plat::gl::EglContext> context;
    GLuint framebuffer = 0;
    GLuint colorbuffer = 0;
};

class RealGLFixture : public ::testing::Test {
protected:
    static constexpr int kWidth = 64;
    static constexpr int kHeight = 64;

    void SetUp() override {
        const std::string error = m_target.open(kWidth, kHeight);
        ASSERT_EQ(error, "");
        m_context = m_target.context.get();
        const plat::gl::GLFunctions& gl = plat::gl::api();
        gl.glViewport(0, 0, kWidth, kHeight);
        gl.glClearColor(0, 0, 0, 0);
        gl.glClear(GL_COLOR_BUFFER_BIT);
        GL::invalidateStateCache();
        Configuration::getInstance()->gatherGPUInfo();
    }

    void TearDown() override {
        if (m_context == nullptr) {
            return;
        }
        purgeEngine();
        m_target.close();
    }

    // RGBA of the pixel at (x, y), y from the bottom.
    std::array<uint8_t, 4> pixel(int x, int y) const {
        std::array<uint8_t, 4> rgba{};
        m_context->renderTarget().glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        return rgba;
    }

    HeadlessTarget m_target;
    plat::gl::EglContext* m_context = nullptr;
};

inline std::array<uint8_t, 4> rgba(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    return {r, g, b, a};
}

}  // namespace lumo2d::testing
