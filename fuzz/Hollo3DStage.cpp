/*
 * Sets up the 3D engine's global resource manager and render engine once, and empties its caches
 * on request. The install step has to precede any use of those globals, and the GL context is made
 * first because the render engine is built on its render target.
 */
#include "fuzz/Hollo3DStage.h"

#include "engine/platform/FileUtils.h"
#include "fuzz/HeadlessGl.h"
#include "game3d/bridge/ResourceLumo.h"
#include "game3d/core/CAppEngine.h"
#include "game3d/core/CacheLists.h"
#include "game3d/render/CRenderEngineES2.h"
#include "platform/foundation/Bundle.h"

namespace hollo3dstage {

void install() {
    static const bool installed = [] {
        plat::gl::EglContext& context = fuzzgl::makeCurrent();
        lumo2d::FileUtils::getInstance()->addSearchPath((plat::Bundle::main().bundlePath() / "res_tavro").string() +
                                                        "/");
        Hollo3D::CAppEngine::m_pResource = new ResourceLumo();
        Hollo3D::CAppEngine::m_pRenderEngine = CreateRenderEngineES2(context.renderTarget());
        return true;
    }();
    (void)installed;
}

void releaseCaches() {
    Hollo3D::ReleaseCaches(false);
}

}  // namespace hollo3dstage
