/*
 * Checks the easing curves against values worked out from their formulas, then the rules around
 * them. Plain curves go through a table; elastic curves are checked at their ends and with a
 * period of 0; and the lookup by tween number is compared with the curve it should pick. Where two
 * paths should do the same arithmetic the results are compared exactly, elsewhere within float
 * rounding.
 */
#include "engine/base/Easing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace easing = lumo2d::easing;

namespace {

// One point on one curve; the name is printed on failure, since the function itself cannot be.
struct CurveCase {
    std::string name;
    std::function<float(float)> curve;
    float t;
    float expected;
};

}  // namespace

// Values at chosen points, worked out by hand from each curve's formula.
TEST(Easing, CurvesAtChosenPoints) {
    // Some of the values traced: expoEaseIn(1) is 1 - 0.001, so it stops short of 1.
    // circEaseIn(0.6) is 1 - sqrt(1 - 0.36) = 0.2. In the second bounce arc, 0.5 lies about
    // 0.04545 from the arc's centre at 1.5 / 2.75, and that distance is squared, scaled by 7.5625
    // and raised by 0.75.
    const std::vector<CurveCase> cases = {
        {"expoEaseIn(0)", easing::expoEaseIn, 0.0f, 0.0f},
        {"expoEaseIn(1)", easing::expoEaseIn, 1.0f, 0.999f},
        {"expoEaseOut(1)", easing::expoEaseOut, 1.0f, 1.0f},
        {"expoEaseOut(0.5)", easing::expoEaseOut, 0.5f, 0.96875f},
        {"expoEaseInOut(0)", easing::expoEaseInOut, 0.0f, 0.00048828125f},
        {"expoEaseInOut(1)", easing::expoEaseInOut, 1.0f, 0.99951171875f},
        {"backEaseIn(0.5)", easing::backEaseIn, 0.5f, -0.0876975f},
        {"bounceTime(1)", easing::bounceTime, 1.0f, 1.0f},
        {"bounceTime(0.5), second arc", easing::bounceTime, 0.5f, 7.5625f * 0.04545456f * 0.04545456f + 0.75f},
        {"bounceTime(0.2), first arc", easing::bounceTime, 0.2f, 0.3025f},
        {"bounceTime(0.85), third arc", easing::bounceTime, 0.85f, 7.5625f * 0.0318182f * 0.0318182f + 0.9375f},
        {"sineEaseIn(0.5)", easing::sineEaseIn, 0.5f, 0.29289322f},
        {"sineEaseInOut(0.25)", easing::sineEaseInOut, 0.25f, 0.14644661f},
        {"quadEaseInOut(0.75)", easing::quadEaseInOut, 0.75f, 0.875f},
        {"cubicEaseInOut(0.25)", easing::cubicEaseInOut, 0.25f, 0.0625f},
        {"quartEaseOut(0.5)", easing::quartEaseOut, 0.5f, 0.9375f},
        {"quartEaseInOut(0.75)", easing::quartEaseInOut, 0.75f, 0.96875f},
        {"quintEaseOut(0.5)", easing::quintEaseOut, 0.5f, 0.96875f},
        {"circEaseIn(0.6)", easing::circEaseIn, 0.6f, 0.2f},
        {"circEaseOut(0.4)", easing::circEaseOut, 0.4f, 0.8f},
        {"circEaseInOut(0.8)", easing::circEaseInOut, 0.8f, 0.95825757f},
        {"backEaseInOut(1)", easing::backEaseInOut, 1.0f, 1.0f},
        {"bounceEaseInOut(0.5)", easing::bounceEaseInOut, 0.5f, 0.5f},
    };
    for (const auto& c : cases) {
        // Accepts a difference of a few units in the last place, because the expected values are
        // rounded decimals.
        EXPECT_FLOAT_EQ(c.curve(c.t), c.expected) << c.name;
    }
    // Exact where the formula leaves nothing to round.
    EXPECT_EQ(easing::expoEaseIn(0.0f), 0.0f);
    // The curve does not reach 1 at its end, so a caller that needs the exact final value cannot
    // take it from here.
    EXPECT_EQ(easing::expoEaseIn(1.0f), 0.999f);
    EXPECT_EQ(easing::expoEaseOut(1.0f), 1.0f);
    EXPECT_EQ(easing::expoEaseInOut(0.0f), 0.00048828125f);
    EXPECT_EQ(easing::expoEaseInOut(1.0f), 0.99951171875f);
    // This curve overshoots its target, so results are not confined to 0..1.
    EXPECT_GT(easing::backEaseOut(0.8f), 1.0f);
}

TEST(Easing, ElasticCurvesKeepTheEndsAndSurviveAZeroPeriod) {
    // 0.3 and 0.45 are the periods the curves fall back on, and 0 would be a division by zero if
    // it were used as given.
    for (float period : {0.3f, 0.45f, 0.0f}) {
        for (float t : {0.0f, 1.0f}) {
            EXPECT_EQ(easing::elasticEaseIn(t, period), t);
            EXPECT_EQ(easing::elasticEaseOut(t, period), t);
            EXPECT_EQ(easing::elasticEaseInOut(t, period), t);
        }
    }
    // A period of 0 is replaced by a default: 0.3 for in and out, but 0.45 for in-out.
    EXPECT_EQ(easing::elasticEaseIn(0.7f, 0.0f), easing::elasticEaseIn(0.7f, 0.3f));
    EXPECT_EQ(easing::elasticEaseOut(0.7f, 0.0f), easing::elasticEaseOut(0.7f, 0.3f));
    EXPECT_EQ(easing::elasticEaseInOut(0.7f, 0.0f), easing::elasticEaseInOut(0.7f, 0.45f));
    // Out at t = 0.075 with period 0.3: the sine's argument is 0, so the value is exactly 1.
    EXPECT_FLOAT_EQ(easing::elasticEaseOut(0.075f, 0.3f), 1.0f);
}

TEST(Easing, TweenTypesPickTheirCurve) {
    for (float t : {0.1f, 0.5f, 0.9f}) {
        EXPECT_EQ(easing::easeByTweenType(3, t, nullptr), easing::sineEaseInOut(t));
        // Numbers outside the known range, above or below, fall back to the same curve as type 3.
        EXPECT_EQ(easing::easeByTweenType(31, t, nullptr), easing::sineEaseInOut(t));
        EXPECT_EQ(easing::easeByTweenType(-2, t, nullptr), easing::sineEaseInOut(t));
        // Without control points, type -1 has no curve to follow and returns the time unchanged,
        // like type 0.
        EXPECT_EQ(easing::easeByTweenType(-1, t, nullptr), t);
        EXPECT_EQ(easing::easeByTweenType(0, t, nullptr), t);
        EXPECT_EQ(easing::easeByTweenType(22, t, nullptr), easing::elasticEaseIn(t, 0.3f));
        EXPECT_EQ(easing::easeByTweenType(30, t, nullptr), easing::bounceEaseInOut(t));
        // The quartic ease-out written out: at t = 0.5, v is -0.5, its fourth power 0.0625, and
        // the result 0.9375, as in the table above.
        const float v = t - 1;
        EXPECT_EQ(easing::easeByTweenType(11, t, nullptr), -(v * v * v * v - 1));

        // Here the period comes from the caller's parameters instead of the default for null, so
        // the guard against 0 has to hold on this path too.
        const float zeroPeriod[] = {0.0f};
        EXPECT_TRUE(std::isfinite(easing::easeByTweenType(22, t, zeroPeriod)));
        EXPECT_TRUE(std::isfinite(easing::easeByTweenType(23, t, zeroPeriod)));
        const float period[] = {0.45f};
        EXPECT_EQ(easing::easeByTweenType(24, t, period), easing::elasticEaseInOut(t, 0.45f));
    }
    // Only the y values of the control points count, at the curve parameter.
    const float points[] = {9, 0, 9, 0.2f, 9, 0.9f, 9, 1};
    // Given points, type -1 follows a cubic Bezier. At 0.5 the weights are 1/8, 3/8, 3/8 and 1/8,
    // which gives 0 + 0.075 + 0.3375 + 0.125 = 0.5375.
    EXPECT_FLOAT_EQ(easing::easeByTweenType(-1, 0.5f, points), 0.125f * 0 + 0.375f * 0.2f + 0.375f * 0.9f + 0.125f);
    EXPECT_FLOAT_EQ(easing::bezierAt(0, 0.2f, 0.9f, 1, 0.5f), 0.5375f);
}
