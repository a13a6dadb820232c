// Resolution policies, viewport and scissor of the GL view, against the recording GL table: a
// 1136x640 frame showing a 960x640 design, installed in a director driven by hand.

#include "engine/base/Director.h"
#include "engine/platform/GLView.h"
#include "platform/core/ManualClock.h"
#include "tests/support/graphics/RecordingGL.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

namespace lumo2d {
namespace {

using ::testing::ElementsAre;

// Holds a view with a fixed frame, installed in the shared director, and a GL table that records
// calls as text. Tests change the design resolution and compare either the view's numbers or the
// recorded calls.
class GLViewPolicy : public ::testing::Test {
protected:
    void SetUp() override {
        view = new GLView();
        view->setFrameSize(1136, 640);
        director = Director::getInstance();
        director->setOpenGLView(view);
        // Installing the view may already issue GL calls; clearing them leaves each test with its
        // own.
        gl.clearCalls();
    }
    void TearDown() override {
        // The director is ended and run once more before the fixture gives up its reference from
        // new, so the view still exists while the director shuts down.
        director->end();
        director->mainLoop();
        view->release();
    }
    // Gives the latest recorded viewport call as text, or an empty string if none was made since
    // the last clear.
    std::string lastViewport() const {
        auto calls = gl.callsStartingWith("glViewport(");
        return calls.empty() ? "" : calls.back();
    }

    // The clock and the GL table are members, so they are in place before SetUp creates the view
    // and last until after TearDown.
    plat::testing::ManualClock clock;
    support::RecordingGL gl;
    Director* director = nullptr;
    GLView* view = nullptr;
};

// One policy with the results expected for a 960x640 design in the 1136x640 frame. The viewport is
// in frame pixels, the visible part in design points.
struct PolicyCase {
    const char* name;
    ResolutionPolicy policy;
    float scaleX, scaleY;
    Size design;
    Rect viewport;
    Size visibleSize;
    Vec2 visibleOrigin;
};

TEST_F(GLViewPolicy, MapsTheDesignOntoTheFrame) {
    // The frame is wider than the design by this factor, about 1.1833, while the heights are equal
    // and give 1. Each policy differs in which of the two it uses.
    constexpr float kWide = 1136.0f / 960.0f;
    // Show all takes the smaller scale and centres: (1136 - 960) / 2 = 88. No border takes the
    // larger: 640 * 1.1833 = 757.33 high, starting at (640 - 757.33) / 2 = -58.67, with 640 /
    // 1.1833 = 540.85 points visible from 49.58. Fixed width makes the design 540.85 high, rounded
    // up to 541, so its viewport is 640.18 high and starts at -0.09.
    const PolicyCase cases[] = {
        {"show all", ResolutionPolicy::SHOW_ALL, 1, 1, Size(960, 640), Rect(88, 0, 960, 640), Size(960, 640),
         Vec2(0, 0)},
        {"no border", ResolutionPolicy::NO_BORDER, kWide, kWide, Size(960, 640), Rect(0, -58.67f, 1136, 757.33f),
         Size(960, 540.85f), Vec2(0, 49.58f)},
        {"fixed height", ResolutionPolicy::FIXED_HEIGHT, 1, 1, Size(1136, 640), Rect(0, 0, 1136, 640), Size(1136, 640),
         Vec2(0, 0)},
        {"fixed width", ResolutionPolicy::FIXED_WIDTH, kWide, kWide, Size(960, 541), Rect(0, -0.09f, 1136, 640.18f),
         Size(960, 541), Vec2(0, 0)},
        {"exact fit", ResolutionPolicy::EXACT_FIT, kWide, 1, Size(960, 640), Rect(0, 0, 1136, 640), Size(960, 640),
         Vec2(0, 0)},
    };
    for (const PolicyCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Sets the frame again on each pass, so that every policy starts from the same one.
        view->setFrameSize(1136, 640);
        view->setDesignResolutionSize(960, 640, c.policy);

        EXPECT_NEAR(view->getScaleX(), c.scaleX, 1e-5);
        EXPECT_NEAR(view->getScaleY(), c.scaleY, 1e-5);
        // Design sizes are whole numbers here and compared exactly; scaled values get a tolerance.
        EXPECT_EQ(view->getDesignResolutionSize().width, c.design.width);
        EXPECT_EQ(view->getDesignResolutionSize().height, c.design.height);
        const Rect& viewport = view->getViewPortRect();
        EXPECT_NEAR(viewport.origin.x, c.viewport.origin.x, 0.01);
        EXPECT_NEAR(viewport.origin.y, c.viewport.origin.y, 0.01);
        EXPECT_NEAR(viewport.size.width, c.viewport.size.width, 0.01);
        EXPECT_NEAR(viewport.size.height, c.viewport.size.height, 0.01);
        // Only no border is expected to trim the visible part. Fixed width shows all 541 points
        // from 0, although its viewport starts slightly below the frame.
        const Rect visible = view->getVisibleRect();
        EXPECT_NEAR(visible.size.width, c.visibleSize.width, 0.01);
        EXPECT_NEAR(visible.size.height, c.visibleSize.height, 0.01);
        EXPECT_NEAR(visible.origin.x, c.visibleOrigin.x, 0.01);
        EXPECT_NEAR(visible.origin.y, c.visibleOrigin.y, 0.01);
        // The director's window size has to follow the design, including where a policy changed it
        // to 1136 or 541.
        EXPECT_EQ(director->getWinSize().width, c.design.width);
        EXPECT_EQ(director->getWinSize().height, c.design.height);
    }
}

TEST_F(GLViewPolicy, ZeroSizesLeaveTheMappingAlone) {
    view->setDesignResolutionSize(960, 640, ResolutionPolicy::SHOW_ALL);

    // One zero side is enough to refuse the whole call: neither the policy nor the height of 500
    // is taken over.
    view->setDesignResolutionSize(0, 500, ResolutionPolicy::NO_BORDER);
    EXPECT_EQ(view->getResolutionPolicy(), ResolutionPolicy::SHOW_ALL);
    EXPECT_EQ(view->getDesignResolutionSize().width, 960);
    EXPECT_EQ(view->getDesignResolutionSize().height, 640);
    EXPECT_EQ(view->getViewPortRect().origin.x, 88);
    EXPECT_EQ(view->getScaleX(), 1);

    // With an empty frame the scale would come out as 0 / 480 = 0. The old scale and viewport stay
    // instead; computing from the former frame would have given 1136 / 480, not 1.
    view->setFrameSize(0, 0);
    view->setDesignResolutionSize(480, 320, ResolutionPolicy::NO_BORDER);
    EXPECT_EQ(view->getScaleX(), 1);
    EXPECT_EQ(view->getScaleY(), 1);
    EXPECT_EQ(view->getViewPortRect().origin.x, 88);
    EXPECT_EQ(view->getViewPortRect().size.width, 960);
    EXPECT_EQ(view->getViewPortRect().size.height, 640);
}

TEST_F(GLViewPolicy, ViewportAndScissorInPointsTruncateTowardZero) {
    view->setDesignResolutionSize(960, 640, ResolutionPolicy::SHOW_ALL);
    EXPECT_EQ(lastViewport(), "glViewport(88, 0, 960, 640)");  // the director's projection

    view->setViewPortInPoints(0, 0, 960, 640);
    EXPECT_EQ(lastViewport(), "glViewport(88, 0, 960, 640)");
    // The scale is 1, so only the origin is added before the fractions are cut: 10.7 + 88 = 98.7
    // becomes 98, 0.9 becomes 0, 100.9 becomes 100 and 50.5 becomes 50.
    view->setViewPortInPoints(10.7f, 0.9f, 100.9f, 50.5f);
    EXPECT_EQ(lastViewport(), "glViewport(98, 0, 100, 50)");

    view->setScissorInPoints(10, 20, 30, 40);
    EXPECT_THAT(gl.callsStartingWith("glScissor("), ElementsAre("glScissor(98, 20, 30, 40)"));
    // GL gets 98 with the viewport origin included, and the getter takes that origin off again and
    // answers 10.
    const Rect scissor = view->getScissorRect();
    EXPECT_EQ(scissor.origin.x, 10);
    EXPECT_EQ(scissor.origin.y, 20);
    EXPECT_EQ(scissor.size.width, 30);
    EXPECT_EQ(scissor.size.height, 40);

    EXPECT_FALSE(view->isScissorEnabled());
    // The test is switched on in GL directly, not through the view, so the view's answer has to
    // come from the GL state.
    plat::gl::api().glEnable(GL_SCISSOR_TEST);
    EXPECT_TRUE(view->isScissorEnabled());

    // Under no border the viewport starts 58.67 pixels below the frame: -58, not -59.
    view->setDesignResolutionSize(960, 640, ResolutionPolicy::NO_BORDER);
    // A zero rectangle leaves just the viewport's own origin to be converted.
    view->setViewPortInPoints(0, 0, 0, 0);
    EXPECT_EQ(lastViewport(), "glViewport(0, -58, 0, 0)");
}

}  // namespace
}  // namespace lumo2d
