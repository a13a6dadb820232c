// Shows the engine in a window: a scene that paints a slowly changing colour, the mouse as one
// finger and the keyboard as text. Runs for the given number of seconds (default 3), then prints
// the colour of the window's centre and exits.

#include "engine/2d/Scene.h"
#include "engine/base/Director.h"
#include "engine/platform/Application.h"
#include "engine/platform/GLView.h"
#include "engine/platform/LMEAGLView.h"
#include "platform/core/RunLoop.h"
#include "platform/gl/GlfwWindow.h"

#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 360;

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

    plat::gl::GlfwWindow* window = nullptr;
    lumo2d::LMES2Renderer::setContextFactory([&window]() -> std::unique_ptr<plat::gl::Context> {
        std::string error;
        auto created = plat::gl::GlfwWindow::create(kWidth, kHeight, "Lumora engine", &error);
        if (!created) {
            std::fprintf(stderr, "engine demo: %s\n", error.c_str());
        }
        window = created.get();
        return created;
    });
    auto* eaglView =
        lumo2d::LMEAGLView::viewWithFrame(lumo2d::Rect(0, 0, kWidth, kHeight), lumo2d::kEAGLColorFormatRGBA8, 0x88F0);
    if (eaglView == nullptr || window == nullptr) {
        return 1;
    }
    eaglView->retain();
    eaglView->layoutSubviews();
    window->setTouchHandler([eaglView](plat::gl::GlfwWindow::TouchPhase phase, double x, double y) {
        const std::vector<lumo2d::PlatformTouch> touches = {{1, static_cast<float>(x), static_cast<float>(y)}};
        if (phase == plat::gl::GlfwWindow::TouchPhase::began) {
            eaglView->touchesBegan(touches);
        } else if (phase == plat::gl::GlfwWindow::TouchPhase::moved) {
            eaglView->touchesMoved(touches);
        } else {
            eaglView->touchesEnded(touches);
        }
    });
    window->setTextHandler([eaglView](const std::string& text) { eaglView->insertText(text); });
    window->setBackspaceHandler([eaglView] { eaglView->deleteBackward(); });

    DemoApplication application;
    lumo2d::Director::getInstance()->setOpenGLView(lumo2d::GLView::createWithEAGLView(eaglView));
    application.run();

    const double frame = 1.0 / 60;
    for (double elapsed = 0; elapsed < seconds && !window->shouldClose(); elapsed += frame) {
        window->pollEvents();
        plat::RunLoop::main().runFor(frame);
    }
    auto pixel = eaglView->renderer()->readPixels(kWidth / 2, kHeight / 2, 1, 1);
    std::printf("engine demo: %u frames, centre pixel %u %u %u %u\n", lumo2d::Director::getInstance()->getTotalFrames(),
                pixel[0], pixel[1], pixel[2], pixel[3]);
    lumo2d::Director::getInstance()->end();
    lumo2d::Director::getInstance()->mainLoop();
    eaglView->release();
    return 0;
}
