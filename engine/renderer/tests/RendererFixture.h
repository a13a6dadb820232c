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
#include "tests/support/RecordingGL.h"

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

class RealGLFixture : public ::testing::Test {
protected:
    static constexpr int kWidth = 64;
    static constexpr int kHeight = 64;

    void SetUp() override {
        std::string error;
        m_context = plat::gl::EglContext::createHeadless(&error);
        ASSERT_NE(m_context, nullptr) << error;
        ASSERT_TRUE(m_context->makeCurrent());
        const plat::gl::RenderTargetFunctions& rt = m_context->renderTarget();
        rt.glGenFramebuffers(1, &m_framebuffer);
        rt.glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
        rt.glGenRenderbuffers(1, &m_colorbuffer);
        rt.glBindRenderbuffer(GL_RENDERBUFFER, m_colorbuffer);
        rt.glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8_OES, kWidth, kHeight);
        rt.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_colorbuffer);
        ASSERT_EQ(rt.glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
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
        const plat::gl::RenderTargetFunctions& rt = m_context->renderTarget();
        rt.glDeleteRenderbuffers(1, &m_colorbuffer);
        rt.glDeleteFramebuffers(1, &m_framebuffer);
        m_context->clearCurrent();
    }

    // RGBA of the pixel at (x, y), y from the bottom.
    std::array<uint8_t, 4> pixel(int x, int y) const {
        std::array<uint8_t, 4> rgba{};
        m_context->renderTarget().glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        return rgba;
    }

    std::unique_ptr<plat::gl::EglContext> m_context;
    GLuint m_framebuffer = 0;
    GLuint m_colorbuffer = 0;
};

inline std::array<uint8_t, 4> rgba(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    return {r, g, b, a};
}

}  // namespace lumo2d::testing
