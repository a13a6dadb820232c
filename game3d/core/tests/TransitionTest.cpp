// The thirteen curves, the step at and past the duration, and a window move's start values.

#include "game3d/core/CTransitPosition.h"
#include "game3d/core/tests/MathExpect.h"

#include <type_traits>

namespace Hollo3D::testing {
namespace {

float ProgressAt(ENUM_INTERPOLATION kind, double t) {
    CTransition transition;
    transition.Begin(1.0f);
    transition.SetParam(kind);
    transition.Update(t);
    return transition.m_fProgress;
}

TEST(Transition, CurvesFollowTheirTable) {
    struct Case {
        ENUM_INTERPOLATION kind;
        double t;     // a telling point of the curve
        float atT;    // p(t) there
        float atEnd;  // p(1)
    };
    const Case cases[] = {
        {0, 0.5, 0.5f, 1},  {1, 0.5, 0.25f, 1},     {2, 0.5, 0.75f, 1},     {3, 0.5, 0.875f, 1},  {4, 0.5, 0.5f, 1},
        {5, 0.5, 0.5f, 1},  {6, 0.5, 0.5f, 1},      {7, 0.5, 1.0f, 1},      {8, 0.5, 0.275f, 1},  {9, 0.5, 1.0375f, 1},
        {10, 0.5, 1.0f, 0}, {11, 2.0 / 3, 1.0f, 0}, {12, 1.0 / 3, 1.0f, 0}, {13, 0.25, 0.25f, 1}, {-1, 0.25, 0.25f, 1},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(ProgressAt(c.kind, c.t), c.atT, 1e-5) << "kind " << c.kind;
        EXPECT_FLOAT_EQ(ProgressAt(c.kind, 1.0), c.atEnd) << "kind " << c.kind;
        EXPECT_FLOAT_EQ(ProgressAt(c.kind, 5.0), c.atEnd) << "kind " << c.kind << " long past the end";
        EXPECT_EQ(ProgressAt(c.kind, 0.0), 0.0f) << "kind " << c.kind;
    }
}

// Frame times that do not add up to the duration exactly in binary (60 x 1/60 lands above 1, 10 x
// 0.1 below it) still end on the curve's end value.
TEST(Transition, WholeRunsEndExactlyOnTheEndValue) {
    struct Run {
        float duration;
        double frame;
        int frames;
    };
    for (const Run& run : {Run{1.0f, 1.0 / 60, 60}, Run{1.0f, 0.1, 10}}) {
        for (ENUM_INTERPOLATION kind : {0, 6, 9, 11}) {
            CTransition transition;
            transition.Begin(run.duration);
            transition.SetParam(kind);
            for (int frame = 0; frame < run.frames; ++frame) {
                transition.Update(run.frame);
            }
            EXPECT_EQ(transition.m_fProgress, transition.m_fA + transition.m_fB + transition.m_fC)
                << run.frames << " frames, kind " << kind;
        }
    }
}

TEST(Transition, NoDurationStepsStraightToTheEnd) {
    for (float duration : {0.0f, -1.0f}) {
        for (ENUM_INTERPOLATION kind : {4, 10}) {
            CTransition transition;
            transition.Begin(duration);
            transition.SetParam(kind);
            transition.Update(0.0);
            EXPECT_EQ(transition.m_fProgress, kind == 10 ? 0.0f : 1.0f) << duration << " s, kind " << kind;
        }
    }
}

// A box slides in from 840 to the right with curve 9 over 0.6 s: it passes its place by about
// 5.6 % of the way, then settles on it.
TEST(Transition, SlideInOvershootsSlightlyAndSettles) {
    const float x = 100.0f;
    CTransitPosition move;
    move.StartMove(Vector4(x + 840.0f, 50.0f, 0.0f, 1.0f), Vector4(x, 50.0f, 0.0f, 1.0f), 9, 0.6f);
    float furthest = x + 840.0f;
    Vector4 value(0.0f);
    while (move.IsRunning()) {
        move.Update(1.0 / 60);
        value = move.GetValue();
        furthest = std::min(furthest, value.x);
    }
    EXPECT_NEAR((x - furthest) / 840.0f, 0.0561, 0.001);
    EXPECT_TRUE(Near(value, Vector4(x, 50.0f, 0.0f, 1.0f)));
}

TEST(Transition, MovesAndFadesStartFromThePresentValues) {
    const Vector4 present(10.0f, 20.0f, 0.5f, 0.8f);
    CTransitPosition transition;
    transition.StartMove(present, Vector4(30.0f, -20.0f, 1.5f, 0.0f), 0, 2.0f);
    transition.Update(1.0);
    EXPECT_TRUE(Near(transition.GetValue(), Vector4(20.0f, 0.0f, 1.0f, 0.4f)));

    // A fade cuts the move off and keeps position and rotation.
    transition.StartFade(present, 1, 0.0f, 1.0f, 0.5f);
    EXPECT_EQ(transition.m_fDuration, 0.5f);
    EXPECT_EQ(transition.m_dElapsed, 0.0);
    EXPECT_EQ(transition.m_fProgress, 0.0f);
    EXPECT_TRUE(Near(transition.m_vStart, Vector4(10.0f, 20.0f, 0.5f, 0.0f)));
    EXPECT_TRUE(Near(transition.m_vEnd, Vector4(10.0f, 20.0f, 0.5f, 1.0f)));
    transition.Update(0.25);
    EXPECT_TRUE(Near(transition.GetValue(), Vector4(10.0f, 20.0f, 0.5f, 0.25f)));  // t^2 at half time
}

// Cameras delete their transitions through the base.
static_assert(std::has_virtual_destructor_v<CTransition>);

}  // namespace
}  // namespace Hollo3D::testing
