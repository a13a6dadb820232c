#pragma once
// The engine on a headless Mesa view: a 2D-engine view in a private app home, with the resource
// manager on it and the ES2 render engine (its shader files found through the bundle's
// "res_tavro/") installed as the engine-wide ones. When the rig goes, the texture cache and the
// white texture are released and the engine-wide values it set are put back.
// It also reads textures back from the GL: their pixels, parameters and mipmap levels.

#include "engine/platform/FileUtils.h"
#include "game3d/bridge/ResourceLumo.h"
#include "game3d/core/CAppEngine.h"
#include "game3d/core/CTexture.h"
#include "game3d/core/CacheLists.h"
#include "game3d/io/CDirectory.h"
#include "game3d/render/CRenderEngineES2.h"
#include "game3d/render/RenderFlags.h"
#include "platform/foundation/Bundle.h"
#include "platform/gl/GLFunctions.h"
#include "tests/support/TestHome.h"
#include "tests/support/engine/EngineView.h"

#include <EGL/egl.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace Hollo3D::testing {

class EngineRig {
public:
    explicit EngineRig(int width = 64, int height = 64) : m_view(width, height) {
        lumo2d::FileUtils* files = lumo2d::FileUtils::getInstance();
        m_searchPaths = files->getSearchPaths();
        files->addSearchPath((plat::Bundle::main().bundlePath() / "res_tavro").string() + "/");
        CAppEngine::m_pResource = new ResourceLumo();
        CAppEngine::m_pRenderEngine = CreateRenderEngineES2(m_view.eaglView()->renderer()->context()->renderTarget());
    }
    ~EngineRig() {
        ReleaseCaches(false);
        delete CAppEngine::m_pTexWhite;
        CAppEngine::m_pTexWhite = nullptr;
        delete CAppEngine::m_pRenderEngine;
        CAppEngine::m_pRenderEngine = nullptr;
        delete CAppEngine::m_pResource;
        CAppEngine::m_pResource = nullptr;
        CTexture::s_fMaxAnisotropy = 2.0f;
        RenderFlags = kDefaultRenderFlags;
        lumo2d::FileUtils::getInstance()->setSearchPaths(m_searchPaths);
        CDirectory::ResetCurrentForTesting();
    }
    EngineRig(const EngineRig&) = delete;
    EngineRig& operator=(const EngineRig&) = delete;

    const TestHome& home() const { return m_home; }
    support::EngineView& view() { return m_view; }

    CRenderEngineES2& engine() const { return *static_cast<CRenderEngineES2*>(CAppEngine::m_pRenderEngine); }

    // RGBA of one level of the texture (of one face of a cube map: its GL target), rows in the order
    // they were uploaded.
    std::vector<uint8_t> pixels(const CTexture& texture, GLenum target = GL_TEXTURE_2D, int level = 0) const {
        const plat::gl::RenderTargetFunctions& rt = m_view.eaglView()->renderer()->context()->renderTarget();
        GLint previous = 0;
        plat::gl::api().glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
        GLuint frameBuffer = 0;
        rt.glGenFramebuffers(1, &frameBuffer);
        rt.glBindFramebuffer(GL_FRAMEBUFFER, frameBuffer);
        rt.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, target, texture.m_nTexture, level);
        const GLsizei width = std::max<GLsizei>(1, GLsizei(texture.m_nWidth) >> level);
        const GLsizei height = std::max<GLsizei>(1, GLsizei(texture.m_nHeight) >> level);
        std::vector<uint8_t> rgba(size_t(width) * size_t(height) * 4);
        rt.glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        rt.glBindFramebuffer(GL_FRAMEBUFFER, GLuint(previous));
        rt.glDeleteFramebuffers(1, &frameBuffer);
        return rgba;
    }

    GLint parameter(const CTexture& texture, GLenum name) const {
        static const auto get = reinterpret_cast<PFNGLGETTEXPARAMETERIVPROC>(eglGetProcAddress("glGetTexParameteriv"));
        GLint value = 0;
        const GLenum target = texture.m_bCubeMap ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D;
        plat::gl::api().glBindTexture(target, texture.m_nTexture);
        get(target, name, &value);
        return value;
    }

    float anisotropy(const CTexture& texture) const {
        static const auto get = reinterpret_cast<PFNGLGETTEXPARAMETERFVPROC>(eglGetProcAddress("glGetTexParameterfv"));
        GLfloat value = 0;
        plat::gl::api().glBindTexture(GL_TEXTURE_2D, texture.m_nTexture);
        get(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, &value);
        return value;
    }

    // Whether the GL holds a level 1 for the texture.
    bool hasMipmaps(const CTexture& texture) const { return levelWidth(texture, 1) > 0; }

    // The width the GL holds for a level of a 2D texture, 0 when it holds none.
    GLint levelWidth(const CTexture& texture, int level) const {
        using GetLevel = void(GL_APIENTRY*)(GLenum, GLint, GLenum, GLint*);
        static const auto get = reinterpret_cast<GetLevel>(eglGetProcAddress("glGetTexLevelParameteriv"));
        GLint width = 0;
        plat::gl::api().glBindTexture(GL_TEXTURE_2D, texture.m_nTexture);
        get(GL_TEXTURE_2D, level, 0x1000 /* GL_TEXTURE_WIDTH */, &width);
        return width;
    }

private:
    TestHome m_home;
    support::EngineView m_view;
    std::vector<std::string> m_searchPaths;
};

}  // namespace Hollo3D::testing
