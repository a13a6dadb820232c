// The GL view on Mesa: the scissor box set in design points clips a clear, and whole gestures
// injected into the EAGL view reach a touch listener as at most five touches in design points.

#include "engine/base/Director.h"
#include "engine/base/EventDispatcher.h"
#include "engine/base/EventListenerTouch.h"
#include "engine/base/EventTouch.h"
#include "engine/base/Touch.h"
#include "engine/platform/GLView.h"
#include "engine/platform/LMEAGLView.h"
#include "tests/support/engine/EngineView.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <vector>

namespace lumo2d {
namespace {

using ::testing::ElementsAre;
using Code = EventTouch::EventCode;

// Clears everything red, then clears blue through a scissor box given in design points, and checks
// each pixel to see that only the box changed.
TEST(GLViewScissorGl, ScissorInPointsClipsAClearToItsPixels) {
    support::EngineView view(960, 640);
    GLView* glView = view.glView();
    glView->setDesignResolutionSize(480, 320, ResolutionPolicy::SHOW_ALL);
    // The pixel bounds below rest on this scale of 960 / 480 = 2, so the test stops if it differs.
    ASSERT_EQ(glView->getScaleX(), 2);
    const auto& gl = plat::gl::api();
    gl.glClearColor(1, 0, 0, 1);
    gl.glClear(GL_COLOR_BUFFER_BIT);

    // Points 10 to 30 become pixels 20 to 60 on both axes.
    glView->setScissorInPoints(10, 10, 20, 20);
    gl.glEnable(GL_SCISSOR_TEST);
    gl.glClearColor(0, 0, 1, 1);
    gl.glClear(GL_COLOR_BUFFER_BIT);
    EXPECT_TRUE(glView->isScissorEnabled());
    const Rect scissor = glView->getScissorRect();
    // The parentheses round the vector keep the macro from splitting its arguments at the commas
    // inside the braces.
    EXPECT_THAT((std::vector<float>{scissor.origin.x, scissor.origin.y, scissor.size.width, scissor.size.height}),
                ElementsAre(10, 10, 20, 20));
    gl.glDisable(GL_SCISSOR_TEST);

    const std::vector<uint8_t> pixels = view.region(0, 0, 960, 640);
    // Four bytes for each pixel; a shorter buffer would be read past its end in the loop.
    ASSERT_EQ(pixels.size(), 960u * 640 * 4);
    int cleared = 0;
    int misplaced = 0;
    for (int y = 0; y < 640; ++y) {
        for (int x = 0; x < 960; ++x) {
            // Offset 2 is the blue byte, which is 0 in the red clear and 255 in the second one.
            const bool blue = pixels[(y * 960 + x) * 4 + 2] == 255;
            const bool inside = x >= 20 && x < 60 && y >= 20 && y < 60;
            cleared += blue ? 1 : 0;
            // Counts pixels that are blue outside the box or not blue inside it, so a box of the
            // right size in the wrong place is caught as well.
            misplaced += blue != inside ? 1 : 0;
        }
    }
    EXPECT_EQ(cleared, 40 * 40);
    EXPECT_EQ(misplaced, 0);
}

// A copy of a touch's id and place, taken during the dispatch, because the touch object may be
// gone once the dispatch is over. The matchers compare these copies with the defaulted operator.
struct SeenTouch {
    int id;
    float x;
    float y;
    bool operator==(const SeenTouch&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// SeenTouch; failures then print the numbers.
void PrintTo(const SeenTouch& t, std::ostream* os) {
    *os << "{" << t.id << ", " << t.x << ", " << t.y << "}";
}

// One call of the listener: which callback it was, and the touches in the order they were passed.
struct Dispatch {
    Code code;
    std::vector<SeenTouch> touches;
};

// A 1136x640 view showing a 960x640 design (viewport origin (88, 0)) and a listener that records
// every dispatch.
class GLViewTouchesGl : public ::testing::Test {
protected:
    // Show all gives a scale of 1 and an origin of (88, 0), so in the tests below a design x is
    // the pixel x less 88 and y is unchanged.
    void SetUp() override {
        view.glView()->setDesignResolutionSize(960, 640, ResolutionPolicy::SHOW_ALL);
        auto* listener = EventListenerTouchAllAtOnce::create();
        listener->onTouchesBegan = [this](const std::vector<Touch*>& t, Event*) { record(Code::BEGAN, t); };
        listener->onTouchesMoved = [this](const std::vector<Touch*>& t, Event*) { record(Code::MOVED, t); };
        listener->onTouchesEnded = [this](const std::vector<Touch*>& t, Event*) { record(Code::ENDED, t); };
        listener->onTouchesCancelled = [this](const std::vector<Touch*>& t, Event*) { record(Code::CANCELLED, t); };
        director->getEventDispatcher()->addEventListenerWithFixedPriority(listener, 1);
    }
    // Stores the dispatch first and then calls the test's hook, which gets the live touch objects
    // while they are still valid.
    void record(Code code, const std::vector<Touch*>& touches) {
        dispatches.push_back({code, {}});
        for (Touch* touch : touches) {
            const Vec2 at = touch->getLocationInView();
            dispatches.back().touches.push_back({touch->getID(), at.x, at.y});
        }
        if (onDispatch) {
            onDispatch(code, touches);
        }
    }
    // The ids of one dispatch, counted from 0. at() throws if there were fewer dispatches, so a
    // missing one does not read stray memory.
    std::vector<int> ids(size_t dispatch) const {
        std::vector<int> found;
        for (const SeenTouch& touch : dispatches.at(dispatch).touches) {
            found.push_back(touch.id);
        }
        return found;
    }

    std::vector<Dispatch> dispatches;
    std::function<void(Code, const std::vector<Touch*>&)> onDispatch;
    // The two members below are initialised from the view, so it must stay declared before them.
    // The records above it are destroyed after it.
    support::EngineView view{1136, 640};
    LMEAGLView* eaglView = view.eaglView();
    Director* director = view.director();
};

TEST_F(GLViewTouchesGl, FiveFingersAtATimeEachInTheLowestFreeSlot) {
    std::vector<PlatformTouch> six;
    for (int i = 0; i < 6; ++i) {
        // Finger i lands at design x = 10 * i, and the platform ids start at 100 so that they
        // cannot be confused with the slot numbers 0 to 4.
        six.push_back({100 + i, 88.0f + 10 * i, 100});
    }
    eaglView->touchesBegan(six);
    ASSERT_EQ(dispatches.size(), 1u);
    EXPECT_EQ(dispatches[0].code, Code::BEGAN);
    EXPECT_THAT(ids(0), ElementsAre(0, 1, 2, 3, 4));
    // The fifth finger is at pixel 88 + 40 = 128, which is 40 in the design.
    EXPECT_EQ(dispatches[0].touches[4], (SeenTouch{4, 40, 100}));

    eaglView->touchesMoved({{105, 500, 500}});  // the sixth was never tracked
    EXPECT_EQ(dispatches.size(), 1u);

    // Finger 102 holds slot 2. The event carries its last place, 300 - 88 = 212, and the slot
    // becomes free.
    eaglView->touchesEnded({{102, 300, 300}});
    ASSERT_EQ(dispatches.size(), 2u);
    EXPECT_EQ(dispatches[1].code, Code::ENDED);
    EXPECT_THAT(dispatches[1].touches, ElementsAre(SeenTouch{2, 212, 300}));

    // Slots 0, 1, 3 and 4 are still held, so the new finger gets id 2 again.
    eaglView->touchesBegan({{106, 88, 0}});
    ASSERT_EQ(dispatches.size(), 3u);
    EXPECT_THAT(ids(2), ElementsAre(2));

    // Fingers 101 and 103 are down but not in the call, so their slots 1 and 3 are absent from the
    // dispatch.
    eaglView->touchesMoved({{100, 98, 1}, {106, 99, 2}, {104, 100, 3}});
    ASSERT_EQ(dispatches.size(), 4u);
    EXPECT_EQ(dispatches[3].code, Code::MOVED);
    EXPECT_THAT(ids(3), ElementsAre(0, 2, 4));
}

TEST_F(GLViewTouchesGl, FingersInTheWrongStateAreSkipped) {
    eaglView->touchesBegan({{1, 100, 100}});
    ASSERT_EQ(dispatches.size(), 1u);

    eaglView->touchesBegan({{1, 110, 110}});  // already down
    eaglView->touchesMoved({{2, 100, 100}});  // never down
    eaglView->touchesEnded({{2, 100, 100}});
    eaglView->touchesCancelled({{2, 100, 100}});
    // A call whose fingers are all skipped makes no dispatch at all, not an empty one.
    EXPECT_EQ(dispatches.size(), 1u);

    // A skipped finger does not hold back the others: 1 is already down, so only 2 is reported, in
    // slot 1 at 130 - 88 = 42.
    eaglView->touchesBegan({{1, 120, 120}, {2, 130, 130}});
    ASSERT_EQ(dispatches.size(), 2u);
    EXPECT_THAT(dispatches[1].touches, ElementsAre(SeenTouch{1, 42, 130}));

    // Finger 3 is unknown and finger 1 ends from slot 0 at 140 - 88 = 52.
    eaglView->touchesEnded({{3, 0, 0}, {1, 140, 140}});
    ASSERT_EQ(dispatches.size(), 3u);
    EXPECT_THAT(dispatches[2].touches, ElementsAre(SeenTouch{0, 52, 140}));

    // Finger 1 has already ended, so the cancel reports only finger 2, at 150 - 88 = 62.
    eaglView->touchesCancelled({{1, 0, 0}, {2, 150, 150}});
    ASSERT_EQ(dispatches.size(), 4u);
    EXPECT_EQ(dispatches[3].code, Code::CANCELLED);
    EXPECT_THAT(dispatches[3].touches, ElementsAre(SeenTouch{1, 62, 150}));
}

TEST_F(GLViewTouchesGl, PixelsArriveAsDesignPointsAndGLLocations) {
    std::vector<Vec2> locations;
    // getLocation() is read inside the dispatch, while the touch exists. It counts y from the
    // bottom, unlike getLocationInView().
    onDispatch = [&](Code, const std::vector<Touch*>& touches) { locations.push_back(touches[0]->getLocation()); };

    // The 3D projection's eye sits a little far (640 / 1.1566), so it would shift points by up to
    // 0.8 of a point; the 2D one maps the design exactly.
    director->setProjection(Director::Projection::_2D);
    // The two corners of the design: pixel (88, 0) is the top left, at GL height 640, and (1048,
    // 640) is the bottom right, at x = 1048 - 88 = 960 and GL height 0.
    eaglView->touchesBegan({{1, 88, 0}});
    eaglView->touchesMoved({{1, 1048, 640}});
    ASSERT_EQ(dispatches.size(), 2u);
    EXPECT_THAT(dispatches[0].touches, ElementsAre(SeenTouch{0, 0, 0}));
    EXPECT_THAT(dispatches[1].touches, ElementsAre(SeenTouch{0, 960, 640}));
    ASSERT_EQ(locations.size(), 2u);
    EXPECT_NEAR(locations[0].x, 0, 1e-3);
    EXPECT_NEAR(locations[0].y, 640, 1e-3);
    EXPECT_NEAR(locations[1].x, 960, 1e-3);
    EXPECT_NEAR(locations[1].y, 0, 1e-3);
}

TEST_F(GLViewTouchesGl, AnEndedTouchLivesOnlyWhileAListenerKeepsIt) {
    Touch* kept = nullptr;
    std::vector<unsigned int> countsAtEnd;
    onDispatch = [&](Code code, const std::vector<Touch*>& touches) {
        // Only the first dispatch is kept. The null check also protects the index: the last begin
        // in this test has a single touch, and by then the pointer is set, so touches[1] is not
        // read.
        if (code == Code::BEGAN && kept == nullptr) {
            kept = touches[1];
            kept->retain();
        } else if (code == Code::ENDED) {
            for (Touch* touch : touches) {
                // The first touch counts 1, for its slot alone; the second counts 2, for its slot
                // and the reference kept above.
                countsAtEnd.push_back(touch->getReferenceCount());
            }
        }
    };

    eaglView->touchesBegan({{1, 100, 100}, {2, 200, 200}});
    eaglView->touchesEnded({{1, 110, 110}, {2, 210, 210}});
    // During the dispatch the slots still own both; afterwards the unkept one is gone (the leak
    // checker would see it otherwise) and the kept one is only the listener's.
    EXPECT_THAT(countsAtEnd, ElementsAre(1u, 2u));
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->getReferenceCount(), 1u);
    // The kept touch still has its last place: 210 - 88 = 122.
    EXPECT_EQ(kept->getLocationInView().x, 122);
    EXPECT_EQ(kept->getLocationInView().y, 210);
    // Gives back the reference from retain(), the last one, and so frees the touch.
    kept->release();

    eaglView->touchesBegan({{3, 88, 0}});  // both slots are free again
    EXPECT_THAT(ids(2), ElementsAre(0));
}

}  // namespace
}  // namespace lumo2d
