// Shows the engine in the window host: a scene that paints a slowly changing colour in a GL-backed
// view of a plat::ui window, the mouse as one finger and the keyboard as text. Runs for the given
// number of seconds (default 3), then prints the frames shown and exits.

#include "engine/2d/Scene.h"
#include "engine/base/Director.h"
#include "engine/platform/Application.h"
#include "engine/platform/GLView.h"
#include "engine/platform/LMEAGLView.h"
#include "platform/core/RunLoop.h"
#include "platform/ui/Create.h"
#include "platform/ui/GLBackedView.h"
#include "platform/ui/InstallProgramHooks.h"
#include "platform/ui/Touch.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowHost.h"

#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 360;

// The engine's view in the window: touches and typing go on to the engine.
class EngineView : public plat::ui::GLBackedView {
public:
    EngineView(const plat::ui::Rect& frame, lumo2d::LMEAGLView* eaglView) : GLBackedView(frame), m_eagl(eaglView) {}

    bool canBecomeFirstResponder() const override { return true; }
    void insertText(const std::string& text) override { m_eagl->insertText(text); }
    void deleteBackward() override { m_eagl->deleteBackward(); }
    void touchesBegan(const plat::ui::Touches& t, const plat::ui::Event&) override {
        becomeFirstResponder();
        m_eagl->touchesBegan(fingers(t));
    }
    void touchesMoved(const plat::ui::Touches& t, const plat::ui::Event&) override { m_eagl->touchesMoved(fingers(t)); }
    void touchesEnded(const plat::ui::Touches& t, const plat::ui::Event&) override { m_eagl->touchesEnded(fingers(t)); }
    void touchesCancelled(const plat::ui::Touches& t, const plat::ui::Event&) override {
        m_eagl->touchesCancelled(fingers(t));
    }

private:
    std::vector<lumo2d::PlatformTouch> fingers(const plat::ui::Touches& touches) const {
        std::vector<lumo2d::PlatformTouch> out;
        for (const auto& touch : touches) {
            const auto p = touch->locationInView(this);
            out.push_back({reinterpret_cast<intptr_t>(touch.get()), float(p.x), float(p.y)});
        }
        return out;
    }

    lumo2d::LMEAGLView* m_eagl;
};

std::shared_ptr<EngineView> g_engineView;

class PaintedScene : public lumo2d::Scene {
public:
    static PaintedScene* create() {
        auto* scene = new PaintedScene();
        scene->init();
        scene->autorelease();
        return scene;
    }
    void visit(lumo2d::Renderer* renderer, const lumo2d::Mat4& transform, uint32_t flags) override {
        Scene::visit(renderer, transform, flags);
        ++m_frames;
        const auto& gl = plat::gl::api();
        gl.glClearColor(0.1f, 0.4f + 0.002f * static_cast<float>(m_frames % 100), 0.8f, 1.0f);
        gl.glClear(GL_COLOR_BUFFER_BIT);
        if (g_engineView) {
            g_engineView->framePresented();
        }
    }

private:
    int m_frames = 0;
};

class DemoApplication : public lumo2d::Application {
public:
    bool applicationDidFinishLaunching() override {
        lumo2d::Director::getInstance()->runWithScene(PaintedScene::create());
        return true;
    }
    void applicationDidEnterBackground() override {}
    void applicationWillEnterForeground() override {}
};

}  // namespace

int main(int argc, char** argv) {
    mallopt(M_MMAP_THRESHOLD, 256 << 20);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    const double seconds = argc > 1 ? std::atof(argv[1]) : 3.0;
    plat::ui::installProgramHooks();

    std::string error;
    auto host = plat::ui::WindowHost::open("Lumora engine", &error);
    if (!host) {
        std::fprintf(stderr, "engine demo: %s\n", error.c_str());
        return 1;
    }
    bool closed = false;
    host->setCloseHandler([&closed] { closed = true; });
    lumo2d::LMES2Renderer::setContextFactory([&host] { return host->sharedContext(); });
    auto* eaglView =
        lumo2d::LMEAGLView::viewWithFrame(lumo2d::Rect(0, 0, kWidth, kHeight), lumo2d::kEAGLColorFormatRGBA8, 0x88F0);
    if (eaglView == nullptr) {
        return 1;
    }
    eaglView->retain();
    eaglView->layoutSubviews();

    auto window = plat::ui::Window::create(plat::ui::Rect(0, 0, 1024, 768));
    window->setBackgroundColor(plat::Color{0.2, 0.2, 0.2, 1});
    g_engineView = plat::ui::create<EngineView>(plat::ui::Rect(192, 204, kWidth, kHeight), eaglView);
    const auto size = eaglView->renderer()->backingSize();
    g_engineView->setFramebuffer(eaglView->renderer()->defaultFrameBuffer(), int(size.width), int(size.height));
    window->addSubview(g_engineView);
    eaglView->setHostView(g_engineView);
    window->makeKeyAndVisible();

    DemoApplication application;
    lumo2d::Director::getInstance()->setOpenGLView(lumo2d::GLView::createWithEAGLView(eaglView));
    application.run();

    const double frame = 1.0 / 60;
    for (double elapsed = 0; elapsed < seconds && !closed; elapsed += frame) {
        plat::RunLoop::main().runFor(frame);
    }
    std::printf("engine demo: %u engine frames, %lu window frames\n", lumo2d::Director::getInstance()->getTotalFrames(),
                host->framesShown());
    lumo2d::Director::getInstance()->end();
    lumo2d::Director::getInstance()->mainLoop();
    g_engineView.reset();
    window.reset();
    eaglView->release();
    return 0;
}
