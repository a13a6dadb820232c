// The window host's frame: the window's picture pixel for pixel, GL-backed views over it at their
// frames, and the GL state of whoever shares the context left as it was.

#include "platform/gl/EglContext.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/GLBackedView.h"
#include "platform/ui/HostCompositor.h"
#include "platform/ui/Label.h"
#include "platform/ui/Window.h"
#include "platform/ui/tests/UiFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace plat::ui;
using plat::Color;

// A framebuffer object with an RGBA colour renderbuffer.
struct Target {
    // Leaves the new framebuffer and renderbuffer bound, so a test that wants another binding must
    // set it after its last Target is made. The function table is held by reference and belongs to
    // the context, which has to outlive the target.
    Target(const plat::gl::RenderTargetFunctions& rt, int w, int h) : rt(rt), width(w), height(h) {
        rt.glGenFramebuffers(1, &framebuffer);
        rt.glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        rt.glGenRenderbuffers(1, &colour);
        rt.glBindRenderbuffer(GL_RENDERBUFFER, colour);
        rt.glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8_OES, w, h);
        rt.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
    }
    ~Target() {
        // Deleting needs the context to be current. Targets are locals of a test body, so they are
        // gone before TearDown releases it.
        rt.glDeleteRenderbuffers(1, &colour);
        rt.glDeleteFramebuffers(1, &framebuffer);
    }
    void clear(float r, float g, float b) const {
        // Leaves this target bound. glClear obeys the scissor test, so clear before a test
        // switches that on.
        rt.glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        plat::gl::api().glClearColor(r, g, b, 1);
        plat::gl::api().glClear(GL_COLOR_BUFFER_BIT);
    }
    // Rows from the top, RGBA.
    std::vector<uint8_t> read() const {
        // GL returns the bottom row first, so row y from the top is found at height - 1 - y: in a
        // 240-row target, row 0 comes from GL row 239. Reading also rebinds the framebuffer, so
        // query the binding before calling this.
        std::vector<uint8_t> bottomUp(size_t(width) * size_t(height) * 4);
        rt.glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        rt.glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
        std::vector<uint8_t> rows(bottomUp.size());
        const size_t stride = size_t(width) * 4;
        for (int y = 0; y < height; ++y) {
            std::copy_n(&bottomUp[size_t(height - 1 - y) * stride], stride, &rows[size_t(y) * stride]);
        }
        return rows;
    }

    const plat::gl::RenderTargetFunctions& rt;
    int width;
    int height;
    GLuint framebuffer = 0;
    GLuint colour = 0;
};

class HostCompositorGl : public UiFixture {
protected:
    void SetUp() override {
        std::string error;
        context = plat::gl::EglContext::createHeadless(&error);
        // A fatal failure here ends SetUp and skips the test body, but TearDown still runs, which
        // is why it checks the context for null.
        ASSERT_NE(context, nullptr) << error;
        ASSERT_TRUE(context->makeCurrent());
        window = Window::create(Rect(0, 0, 320, 240));
        // The three colour channels all differ, so swapped channels would show up in the
        // comparison.
        window->setBackgroundColor(Color{0.9, 0.6, 0.3, 1});
        auto label = Label::create(Rect(20, 20, 280, 30));
        label->setText("Living room");
        window->addSubview(label);
        auto button = Button::buttonWithType(ButtonType::System);
        button->setFrame(Rect(20, 80, 130, 36));
        button->setTitle("Connect", ControlStateNormal);
        window->addSubview(button);
        window->makeKeyAndVisible();
    }
    void TearDown() override {
        if (context) {
            context->clearCurrent();
        }
    }

    // The largest difference of a channel between the frame and the picture, outside `skip`.
    static int worstDifference(const std::vector<uint8_t>& frame, const plat::Image& picture, const Rect& skip = {}) {
        int worst = 0;
        for (int y = 0; y < picture.height(); ++y) {
            for (int x = 0; x < picture.width(); ++x) {
                // Tests pixel centres, so a frame of (40, 130, 100, 50) skips exactly columns 40
                // to 139 and rows 130 to 179. The rectangle is compared with pixel positions, so
                // it fits a picture taken at scale 1.
                if (skip.contains({x + 0.5, y + 0.5})) {
                    continue;
                }
                const uint32_t p = picture.pixel(x, y);
                const uint8_t* f = &frame[(size_t(y) * size_t(picture.width()) + size_t(x)) * 4];
                // The picture packs a pixel as 0xAARRGGBB while the frame holds bytes in RGBA
                // order. Opaque blue, 0xFF0000FF, becomes 0, 0, 255, 255.
                const int expected[] = {int(p >> 16 & 0xFF), int(p >> 8 & 0xFF), int(p & 0xFF), int(p >> 24)};
                for (int c = 0; c < 4; ++c) {
                    worst = std::max(worst, std::abs(expected[c] - int(f[c])));
                }
            }
        }
        return worst;
    }

    // Declared before the window, so it is destroyed after it.
    std::unique_ptr<plat::gl::EglContext> context;
    std::shared_ptr<Window> window;
};

TEST_F(HostCompositorGl, ShowsTheWindowPicturePixelForPixel) {
    const auto& rt = context->renderTarget();
    for (double scale : {1.0, 2.0}) {
        const plat::Image picture = window->snapshot(scale);
        Target target(rt, picture.width(), picture.height());
        // Fills the target with a blue that is far from the window's colours, so any pixel the
        // compositor fails to write gives a large difference.
        target.clear(0, 0, 1);
        HostCompositor compositor(rt);
        compositor.compose(picture, window.get(), target.framebuffer, target.width, target.height);
        EXPECT_LE(worstDifference(target.read(), picture), 1) << scale;
    }
}

TEST_F(HostCompositorGl, DrawsGLBackedViewsAtTheirFramesAndLeavesTheirStateAlone) {
    const auto& rt = context->renderTarget();
    // The same size as the engine's framebuffer below, so its pixels map one to one and need no
    // scaling.
    const Rect frame(40, 130, 100, 50);
    auto glView = GLBackedView::create(frame);
    window->addSubview(glView);
    Target engine(rt, 100, 50);
    engine.clear(0, 1, 0);
    glView->setFramebuffer(engine.framebuffer, engine.width, engine.height);
    auto hidden = GLBackedView::create(Rect(200, 130, 100, 50));
    hidden->setFramebuffer(engine.framebuffer, engine.width, engine.height);
    // The hidden view shares the green framebuffer. If it were drawn, green would appear at x 200
    // to 300, outside the skipped frame, and the comparison would catch it.
    hidden->setHidden(true);
    window->addSubview(hidden);

    const plat::Image picture = window->snapshot(1);
    Target screen(rt, picture.width(), picture.height());
    // Set after both targets exist, since making one changes the binding. This binding and the
    // scissor test stand for the state that compose() has to put back.
    rt.glBindFramebuffer(GL_FRAMEBUFFER, engine.framebuffer);  // as the engine leaves it
    plat::gl::api().glEnable(GL_SCISSOR_TEST);
    HostCompositor compositor(rt);
    compositor.compose(picture, window.get(), screen.framebuffer, screen.width, screen.height);

    // Asked before screen.read(), which binds the screen's framebuffer and would hide what
    // compose() left behind.
    GLint bound = 0;
    plat::gl::api().glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    EXPECT_EQ(GLuint(bound), engine.framebuffer);
    EXPECT_TRUE(plat::gl::api().glIsEnabled(GL_SCISSOR_TEST));
    plat::gl::api().glDisable(GL_SCISSOR_TEST);

    const auto frameBytes = screen.read();
    EXPECT_LE(worstDifference(frameBytes, picture, frame), 1);
    for (int y = int(frame.y()); y < int(frame.maxY()); ++y) {
        for (int x = int(frame.x()); x < int(frame.maxX()); ++x) {
            const uint8_t* f = &frameBytes[(size_t(y) * size_t(screen.width) + size_t(x)) * 4];
            // Exact green is required here, with no tolerance. The fatal check stops at the first
            // wrong pixel instead of reporting up to 100 * 50 = 5000 of them.
            ASSERT_EQ((std::vector<int>{f[0], f[1], f[2], f[3]}), (std::vector<int>{0, 255, 0, 255})) << x << "," << y;
        }
    }
    EXPECT_EQ(HostCompositor::glBackedViews(*window), (std::vector<std::shared_ptr<GLBackedView>>{glView}));
}

TEST_F(HostCompositorGl, AnAlertOverAGLBackedViewIsShownOverItsPixels) {
    const auto& rt = context->renderTarget();
    auto glView = GLBackedView::create(window->bounds());
    window->addSubview(glView);
    Target engine(rt, 320, 240);
    engine.clear(0, 1, 0);
    glView->setFramebuffer(engine.framebuffer, engine.width, engine.height);
    auto alert = AlertView::create("Game over", "", {}, std::string("OK"));
    alert->show();
    // Moves no time but lets the alert come up; the check after it stops the test if it has not.
    clock.advance(0);
    ASSERT_TRUE(alert->isVisible());

    Target screen(rt, 320, 240);
    HostCompositor compositor(rt);
    auto at = [&](int x, int y) {
        // Reads the whole screen again on each call, so the answer reflects the latest compose().
        const auto bytes = screen.read();
        const uint8_t* f = &bytes[(size_t(y) * 320 + size_t(x)) * 4];
        return std::vector<int>{f[0], f[1], f[2], f[3]};
    };
    compositor.compose(window->snapshot(1), window.get(), screen.framebuffer, 320, 240);
    EXPECT_EQ(at(160, 120), (std::vector<int>{0, 255, 0, 255}));  // the plain frame hides the alert

    // flatten() puts the GL view's pixels into the picture underneath the alert. Passing null for
    // the window then keeps compose() from drawing the GL view again on top of it.
    compositor.compose(compositor.flatten(*window, 1), nullptr, screen.framebuffer, 320, 240);
    EXPECT_EQ(at(160, 120), (std::vector<int>{248, 248, 248, 255}));  // the alert's panel
    // The corner lies outside the alert's panel. Full green 255 drops to 153, which is 60 percent
    // of it.
    EXPECT_EQ(at(5, 5), (std::vector<int>{0, 153, 0, 255}));          // the view's green, dimmed
}

}  // namespace
