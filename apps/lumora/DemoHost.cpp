/*
 * Opens a host window, places an engine view in it and turns the main run loop until the time is
 * up or the window is closed. The host comes first because the engine's context factory hands out
 * its shared GL context. The caller's scene is made only when the application launches, after the
 * director has its GL view. At the end the director is shut down before the views it drew in are
 * let go.
 */
#include "apps/lumora/DemoHost.h"

#include "engine/base/Director.h"
#include "engine/host/EngineView.h"
#include "engine/platform/Application.h"
#include "engine/platform/GLView.h"
#include "engine/platform/LMEAGLView.h"
#include "platform/core/RunLoop.h"
#include "platform/ui/InstallProgramHooks.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowHost.h"

#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

namespace demo {

namespace {

class DemoApplication : public lumo2d::Application {
public:
    explicit DemoApplication(std::function<lumo2d::Scene*()> makeScene) : m_makeScene(std::move(makeScene)) {}
    // The scene function is called here and not in the constructor, so it may rely on the
    // director's view being set.
    bool applicationDidFinishLaunching() override {
        lumo2d::Director::getInstance()->runWithScene(m_makeScene());
        return true;
    }
    void applicationDidEnterBackground() override {}
    void applicationWillEnterForeground() override {}

private:
    std::function<lumo2d::Scene*()> m_makeScene;
};

}  // namespace

int runEngineDemo(const char* title, const char* name, double seconds,
                  const std::function<lumo2d::Scene*()>& makeScene) {
    mallopt(M_MMAP_THRESHOLD, 256 << 20);
    // Lets the heap keep up to 1 GiB of free memory at its top before giving any back to the
    // system.
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    plat::ui::installProgramHooks();

    std::string error;
    auto host = plat::ui::WindowHost::open(title, &error);
    if (!host) {
        std::fprintf(stderr, "%s: %s\n", name, error.c_str());
        return 1;
    }
    bool closed = false;
    // Only sets a flag; the loop below reads it between slices of a sixtieth of a second.
    host->setCloseHandler([&closed] { closed = true; });
    lumo2d::LMES2Renderer::setContextFactory([&host] { return host->sharedContext(); });
    auto* eaglView =
        lumo2d::LMEAGLView::viewWithFrame(lumo2d::Rect(0, 0, kWidth, kHeight), lumo2d::kEAGLColorFormatRGBA8, 0x88F0);
    if (eaglView == nullptr) {
        return 1;
    }
    // Paired with the release at the end, so the view outlives the engine view and the director's
    // shutdown.
    eaglView->retain();
    eaglView->layoutSubviews();

    auto window = plat::ui::Window::create(plat::ui::Rect(0, 0, 1024, 768));
    window->setBackgroundColor(plat::Color{0.2, 0.2, 0.2, 1});
    // Centred in the window: (1024 - 640) / 2 = 192 and (768 - 360) / 2 = 204.
    auto engineView = lumo2d::ui::EngineView::create(plat::ui::Rect(192, 204, kWidth, kHeight), eaglView);
    window->addSubview(engineView);
    window->makeKeyAndVisible();

    DemoApplication application(makeScene);
    lumo2d::Director::getInstance()->setOpenGLView(lumo2d::GLView::createWithEAGLView(eaglView));
    application.run();

    const double frame = 1.0 / 60;
    // Counts slices, not measured time: 3 seconds make about 180 turns.
    for (double elapsed = 0; elapsed < seconds && !closed; elapsed += frame) {
        plat::RunLoop::main().runFor(frame);
    }
    std::printf("%s: %u engine frames, %lu window frames\n", name, lumo2d::Director::getInstance()->getTotalFrames(),
                host->framesShown());
    lumo2d::Director::getInstance()->end();
    // The run loop no longer turns here, so the pass that follows end() is made by hand while both
    // views still exist.
    lumo2d::Director::getInstance()->mainLoop();
    engineView.reset();
    window.reset();
    eaglView->release();
    return 0;
}

}  // namespace demo
