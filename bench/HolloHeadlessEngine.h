#pragma once
// The Hollo3D render engine on a headless Mesa view, drawing into its own record of the view's
// size: the resource manager and the engine installed as the engine-wide ones, the shader files
// found through the bundle's "res_tavro/". Everything goes with it.

#include "bench/HeadlessDirector.h"
#include "game3d/bridge/ResourceLumo.h"
#include "game3d/core/CAppEngine.h"
#include "game3d/core/CTexture.h"
#include "game3d/core/CacheLists.h"
#include "game3d/core/SFrameBuffer.h"
#include "game3d/io/CDirectory.h"
#include "game3d/render/CRenderEngineES2.h"
#include "platform/foundation/Bundle.h"

#include <cstdint>

namespace bench {

struct HolloHeadlessEngine : HeadlessDirector {
    HolloHeadlessEngine(int width, int height, uint32_t targetFlags) : HeadlessDirector(width, height) {
        Hollo3D::CAppEngine::m_pResource = new ResourceLumo();  // sets the current directory: shaders after it
        Hollo3D::CDirectory::GetCurrent() = (plat::Bundle::main().bundlePath() / "res_tavro").string();
        engine = CreateRenderEngineES2(eaglView()->renderer()->context()->renderTarget());
        Hollo3D::CAppEngine::m_pRenderEngine = engine;
        engine->GenerateFBO(target, width, height, targetFlags);
        engine->m_pFBO = &target;
    }
    ~HolloHeadlessEngine() {
        Hollo3D::ReleaseCaches(false);
        delete Hollo3D::CAppEngine::m_pTexWhite;
        Hollo3D::CAppEngine::m_pTexWhite = nullptr;
        engine->m_pFBO = &engine->m_fboOS;
        engine->DeleteFBO(target);
        delete engine;
        Hollo3D::CAppEngine::m_pRenderEngine = nullptr;
        delete Hollo3D::CAppEngine::m_pResource;
        Hollo3D::CAppEngine::m_pResource = nullptr;
        Hollo3D::CDirectory::ResetCurrentForTesting();
    }
    HolloHeadlessEngine(const HolloHeadlessEngine&) = delete;
    HolloHeadlessEngine& operator=(const HolloHeadlessEngine&) = delete;

    CRenderEngineES2* engine = nullptr;
    SFrameBuffer target;
};

}  // namespace bench
