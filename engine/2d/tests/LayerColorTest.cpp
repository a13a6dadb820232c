// Colour and gradient layers: corners and corner colours, and the one strip a draw makes on the
// recording GL driver.

#include "engine/2d/LayerColor.h"
#include "engine/2d/LayerGradient.h"
#include "engine/base/Director.h"
#include "engine/platform/GLView.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/tests/RendererFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace lumo2d {
namespace {

using ::testing::ElementsAre;

// The recording driver behind a 480x320 window.
class LayerColorTest : public testing::RecordingGLFixture {
protected:
    void SetUp() override {
        RecordingGLFixture::SetUp();
        view = new GLView();
        // The frame size is set before the director gets the view. A new layer takes its content
        // size from this window, which is why the first test expects 480x320 without setting any
        // size.
        view->setFrameSize(480, 320);
        Director::getInstance()->setOpenGLView(view);
    }
    void TearDown() override {
        RecordingGLFixture::TearDown();
        // Drops the reference that new gave in SetUp. It comes last, so the view outlives the base
        // fixture's own teardown.
        view->release();
    }

    GLView* view = nullptr;
};

// Turns a colour into text with four decimals, so that colours compare as strings and a failure
// prints readable values. Rounding hides tiny differences: 128 / 255 is 0.50196 and prints as
// 0.5020.
std::string text(const Color4F& c) {
    char out[64];
    std::snprintf(out, sizeof out, "(%.4f %.4f %.4f %.4f)", c.r, c.g, c.b, c.a);
    return out;
}

// Reads the corner colours without drawing, so the layer's setters alone must have brought them up
// to date.
std::vector<std::string> corners(const LayerColor* layer) {
    std::vector<std::string> found;
    for (int i = 0; i < 4; ++i) {
        found.push_back(text(layer->getSquareColors()[i]));
    }
    return found;
}

TEST_F(LayerColorTest, ANewColourLayerIsWindowSizedTransparentBlack) {
    LayerColor* layer = LayerColor::create();
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->getContentSize().width, 480);
    EXPECT_EQ(layer->getContentSize().height, 320);
    EXPECT_EQ(layer->getBlendFunc(), BlendFunc::ALPHA_NON_PREMULTIPLIED);
    EXPECT_EQ(corners(layer), std::vector<std::string>(4, "(0.0000 0.0000 0.0000 0.0000)"));
    EXPECT_EQ(layer->getDescription(), "<LayerColor | Tag = -1>");

    layer->setContentSize(Size(100, 50));
    const Vec2* v = layer->getSquareVertices();
    // The order is bottom-left, bottom-right, top-left, top-right, which a four-vertex triangle
    // strip needs to cover the rectangle. Resizing must rewrite these corners without a draw.
    EXPECT_THAT((std::vector<float>{v[0].x, v[0].y, v[1].x, v[1].y, v[2].x, v[2].y, v[3].x, v[3].y}),
                ElementsAre(0, 0, 100, 0, 0, 50, 100, 50));
}

TEST_F(LayerColorTest, GradientCornersBlendFromStartToEnd) {
    const Color3B start(255, 0, 0);
    const Color3B end(0, 0, 255);
    struct Case {
        const char* what;
        std::function<void(LayerGradient*)> set;
        // Bottom-left, bottom-right, top-left, top-right.
        std::vector<std::string> expected;
    };
    const std::string s = "(1.0000 0.0000 0.0000 1.0000)";
    const std::string e = "(0.0000 0.0000 1.0000 1.0000)";
    const std::string mean = "(0.5000 0.0000 0.5000 1.0000)";
    // A corner's colour follows from how far it lies along the vector. Along (1, 1) the
    // bottom-left is at 0, the top-right at 1 and the other two at one half, so red and blue meet
    // there as (0.5, 0, 0.5).
    const Case cases[] = {
        {"default, top to bottom", [](LayerGradient*) {}, {e, e, s, s}},
        {"along (1, 0)", [](LayerGradient* g) { g->setVector(Vec2(1, 0)); }, {s, e, s, e}},
        {"along (1, 1)", [](LayerGradient* g) { g->setVector(Vec2(1, 1)); }, {s, mean, mean, e}},
        {"opacity 128",
         [](LayerGradient* g) {
             // Opacity reaches only the alpha, 128 / 255; red and blue stay at full strength
             // because the colours are not premultiplied.
             g->setVector(Vec2(1, 0));
             g->setOpacity(128);
         },
         {"(1.0000 0.0000 0.0000 0.5020)", "(0.0000 0.0000 1.0000 0.5020)", "(1.0000 0.0000 0.0000 0.5020)",
          "(0.0000 0.0000 1.0000 0.5020)"}},
        {"zero vector, flat", [](LayerGradient* g) { g->setVector(Vec2(0, 0)); }, {s, s, s, s}},
    };
    for (const Case& c : cases) {
        // Each case gets a fresh layer, so no vector or opacity carries over from the case before.
        LayerGradient* layer = LayerGradient::create();
        layer->setStartColor(start);
        layer->setEndColor(end);
        c.set(layer);
        EXPECT_EQ(corners(layer), c.expected) << c.what;
    }
    // Along (1, 0) the ends are exact, not merely close.
    LayerGradient* layer = LayerGradient::create();
    layer->setStartColor(start);
    layer->setEndColor(end);
    layer->setVector(Vec2(1, 0));
    // Compares the floats themselves, since the four-decimal text would hide a small rounding
    // error.
    EXPECT_EQ(layer->getSquareColors()[0], Color4F(1, 0, 0, 1));
    EXPECT_EQ(layer->getSquareColors()[3], Color4F(0, 0, 1, 1));
}

TEST_F(LayerColorTest, ADrawIsOneStripFromClientArrays) {
    LayerColor* layer = LayerColor::create();
    Renderer* renderer = Director::getInstance()->getRenderer();
    layer->visit(renderer, Mat4::IDENTITY, Node::FLAGS_TRANSFORM_DIRTY);
    // The visit comes before the log is cleared, so what is checked below was recorded by render()
    // alone.
    gl.clearCalls();
    renderer->render();

    // Mode 0x5 is GL_TRIANGLE_STRIP: four vertices starting at 0 give two triangles.
    EXPECT_THAT(gl.callsStartingWith("glDrawArrays("), ElementsAre("glDrawArrays(0x5, 0, 4)"));
    EXPECT_THAT(gl.callsStartingWith("glVertexAttribPointer("),
                ElementsAre("glVertexAttribPointer(0x0, 3, 0x1406, 0, 0, ptr)",
                            "glVertexAttribPointer(0x1, 4, 0x1406, 0, 0, ptr)"));
    EXPECT_THAT(gl.callsStartingWith("glEnableVertexAttribArray("),
                ElementsAre("glEnableVertexAttribArray(0x0)", "glEnableVertexAttribArray(0x1)"));
    // The arrays are the client's: no array buffer is bound when they are given.
    std::string boundBuffer;
    // Keeps the latest array buffer binding seen before the first attribute pointer, which is the
    // one in force when the arrays are given. With no bind call before it the string stays empty
    // and the check fails, so an explicit unbind is required.
    for (const std::string& call : gl.calls()) {
        if (call.rfind("glBindBuffer(0x8892, ", 0) == 0) {
            boundBuffer = call;
        } else if (call.rfind("glVertexAttribPointer(", 0) == 0) {
            break;
        }
    }
    EXPECT_EQ(boundBuffer, "glBindBuffer(0x8892, 0x0)");
    // Source alpha and one minus source alpha, the factors for colours not multiplied by their
    // alpha.
    EXPECT_THAT(gl.callsStartingWith("glBlendFunc("), ElementsAre("glBlendFunc(0x302, 0x303)"));
    EXPECT_EQ(renderer->getDrawnBatches(), 1);
    EXPECT_EQ(renderer->getDrawnVertices(), 4);
}

}  // namespace
}  // namespace lumo2d
