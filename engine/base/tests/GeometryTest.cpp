/*
 * Checks the parsing of points, sizes and rectangles from text, the comparison rules of Rect and
 * Size, and affine and matrix transforms. The parsing tests run tables of valid and malformed
 * strings, where malformed text must give zeros. The transform tests work through small numbers by
 * hand, then compare the affine and the matrix route on the same rotated rectangle.
 */
#include "engine/base/AffineTransform.h"
#include "engine/base/GeometryStrings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

using namespace lumo2d;

TEST(Geometry, PointAndSizeFromString) {
    struct Case {
        const char* text;
        float x, y;
    };
    // The form is one pair of braces around exactly two non-empty parts; text outside the braces
    // is ignored and nested braces are refused. A part that isn't a number doesn't spoil the pair:
    // {a,4} gives 0 and 4, while {,4} gives 0 and 0.
    const Case cases[] = {
        {"{3,4}", 3, 4},
        {"{ 3 , 4 }", 3, 4},
        {"3,4", 0, 0},
        {"{}", 0, 0},
        {"{3}", 0, 0},
        {"{3,}", 0, 0},
        {"{,4}", 0, 0},
        {"{3,4,5}", 0, 0},
        {"}3,4{", 0, 0},
        {"{{3,4}}", 0, 0},
        {"", 0, 0},
        {"{a,4}", 0, 4},
        {"x{1.5,-2}y", 1.5f, -2},
        {"{1.123456789,2}", 1.1234567f, 2},
    };
    for (const Case& c : cases) {
        // Names the input in a failure message, since all rows share the same checks.
        SCOPED_TRACE(c.text);
        const Vec2 p = pointFromString(c.text);
        EXPECT_EQ(p.x, c.x);
        EXPECT_EQ(p.y, c.y);
        const Size s = sizeFromString(c.text);
        EXPECT_EQ(s.width, c.x);
        EXPECT_EQ(s.height, c.y);
    }
    // Starts with an old entry to show that a refused string empties the output and doesn't leave
    // earlier contents behind.
    std::vector<std::string> parts{"stale"};
    EXPECT_FALSE(splitWithForm("{3,}", parts));
    EXPECT_TRUE(parts.empty());
    EXPECT_TRUE(splitWithForm("{ 3 , 4 }", parts));
    // The parts keep their spaces; it is the later conversion to numbers that tolerates them.
    EXPECT_EQ(parts, (std::vector<std::string>{" 3 ", " 4 "}));
}

TEST(Geometry, RectFromString) {
    struct Case {
        const char* text;
        Rect expected;
    };
    // One bad part makes the whole rectangle zero: a missing outer brace, a missing comma between
    // the pairs or a pair with one number also discards the valid half.
    const Case cases[] = {
        {"{{1,2},{3,4}}", Rect(1, 2, 3, 4)},
        {"{{1.5, -2},{ 30 ,40.25}}", Rect(1.5f, -2, 30, 40.25f)},
        {"{{1,2},{3,4}", Rect::ZERO},
        {"{{1,2}{3,4}}", Rect::ZERO},
        {"{{1,2},{3}}", Rect::ZERO},
        {"{{1},{3,4}}", Rect::ZERO},
        {"}}}{", Rect::ZERO},
        {"", Rect::ZERO},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const Rect r = rectFromString(c.text);
        EXPECT_EQ(r.origin.x, c.expected.origin.x);
        EXPECT_EQ(r.origin.y, c.expected.origin.y);
        EXPECT_EQ(r.size.width, c.expected.size.width);
        EXPECT_EQ(r.size.height, c.expected.size.height);
    }
}

TEST(Geometry, RectAndSizeComparisons) {
    const Rect r(10, 20, 30, 40);
    struct Case {
        Vec2 p;
        bool inside;
    };
    // All four edges belong to the rectangle: x runs from 10 to 40 and y from 20 to 60, both ends
    // included.
    const Case cases[] = {{{10, 20}, true},       {{40, 60}, true},       {{25, 30}, true},
                          {{40.001f, 30}, false}, {{25, 60.001f}, false}, {{9.999f, 30}, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(r.containsPoint(c.p), c.inside) << c.p.x << "," << c.p.y;
    }
    EXPECT_EQ(r.getMaxX(), 40.0f);
    EXPECT_EQ(r.getMaxY(), 60.0f);
    // Equality has a tolerance: a difference of 1e-7 passes and 2e-7 doesn't, so the limit lies
    // between them.
    EXPECT_TRUE(Size(0, 0).equals(Size(1e-7f, 0)));
    EXPECT_FALSE(Size(0, 0).equals(Size(2e-7f, 0)));
    EXPECT_TRUE(r.equals(Rect(10, 20, 30, 40)));
    EXPECT_FALSE(r.equals(Rect(10, 20, 30, 40.001f)));
    EXPECT_TRUE((Size(1, 2) + Size(3, 4)).equals(Size(4, 6)));
    EXPECT_TRUE((Size(1, 2) * 2).equals(Size(2, 4)));
}

TEST(Geometry, AffineTransforms) {
    const AffineTransform identity;
    const AffineTransform rotated = affineTransformRotate(identity, static_cast<float>(M_PI / 2));
    // The float nearest to a quarter turn has a cosine that isn't exactly zero, so the zero
    // entries need an absolute tolerance.
    EXPECT_NEAR(rotated.a, 0.0f, 1e-7);
    EXPECT_FLOAT_EQ(rotated.b, 1.0f);
    EXPECT_FLOAT_EQ(rotated.c, -1.0f);
    EXPECT_NEAR(rotated.d, 0.0f, 1e-7);
    const AffineTransform inverse = affineTransformInvert(rotated);
    EXPECT_NEAR(inverse.a, rotated.a, 1e-7);
    // The inverse of a rotation is its transpose, so b and c change places while a and d stay.
    EXPECT_FLOAT_EQ(inverse.b, rotated.c);
    EXPECT_FLOAT_EQ(inverse.c, rotated.b);
    EXPECT_NEAR(inverse.d, rotated.d, 1e-7);

    // Translation before the transform; concat applies the first argument first.
    const AffineTransform scale{2, 0, 0, 3, 10, 20};
    const AffineTransform moved = affineTransformTranslate(scale, 1, 1);
    // The origin is first moved to (1, 1), then scaled and shifted: 1 * 2 + 10 = 12 and 1 * 3 + 20
    // = 23. In the other order the result would be (11, 21).
    const Vec2 p = pointApplyAffineTransform(Vec2(0, 0), moved);
    EXPECT_EQ(p.x, 12.0f);
    EXPECT_EQ(p.y, 23.0f);
    const AffineTransform shift{1, 0, 0, 1, 5, 0};
    const Vec2 q = pointApplyAffineTransform(Vec2(1, 1), affineTransformConcat(shift, scale));
    EXPECT_EQ(q.x, 22.0f);  // (1 + 5) * 2 + 10
    EXPECT_EQ(q.y, 23.0f);
    // A round trip: (3, -7) goes to (16, -1), and the inverse brings it back.
    const Vec2 back =
        pointApplyAffineTransform(pointApplyAffineTransform(Vec2(3, -7), scale), affineTransformInvert(scale));
    EXPECT_FLOAT_EQ(back.x, 3.0f);
    EXPECT_FLOAT_EQ(back.y, -7.0f);
}

// The bounding box of a rotated rectangle holds its four rotated corners.
TEST(Geometry, BoundingBoxesUnderRotation) {
    const Rect r(10, 20, 30, 40);
    const AffineTransform t = affineTransformRotate(AffineTransform{}, static_cast<float>(M_PI / 4));
    Mat4 m;
    Mat4::createRotationX(0, &m);  // identity, then a z rotation by hand
    const float s = std::sin(static_cast<float>(M_PI / 4));
    const float c = std::cos(static_cast<float>(M_PI / 4));
    // Elements 0 and 1 hold the image of the x axis, 4 and 5 that of the y axis, which gives the
    // same rotation as a, b, c and d in the affine transform.
    m.m[0] = c;
    m.m[1] = s;
    m.m[4] = -s;
    m.m[5] = c;
    const Rect affineBox = rectApplyAffineTransform(r, t);
    const Rect matrixBox = rectApplyTransform(r, m);
    // At 45 degrees each side of the box is (30 + 40) * 0.7071, about 49.5, so its area is about
    // 2450 against 1200 for the rectangle.
    EXPECT_GT(affineBox.size.width * affineBox.size.height, r.size.width * r.size.height);
    const Vec2 corners[] = {{10, 20}, {40, 20}, {10, 60}, {40, 60}};
    for (const Vec2& corner : corners) {
        EXPECT_TRUE(affineBox.containsPoint(pointApplyAffineTransform(corner, t)));
        EXPECT_TRUE(matrixBox.containsPoint(pointApplyTransform(corner, m)));
    }
    EXPECT_NEAR(affineBox.origin.x, matrixBox.origin.x, 1e-4);
    EXPECT_NEAR(affineBox.size.height, matrixBox.size.height, 1e-4);

    const Mat4 a = [] {
        Mat4 x;
        x.translate(5, 0, 0);
        return x;
    }();
    Mat4 b;
    Mat4::createRotationY(0.5f, &b);
    // A translation and a rotation don't commute, so swapped arguments would show. The bytes are
    // compared, so the result must match Mat4::multiply exactly and not just closely.
    const Mat4 ab = transformConcat(a, b);
    Mat4 expected;
    Mat4::multiply(a, b, &expected);
    EXPECT_EQ(std::memcmp(ab.m, expected.m, sizeof ab.m), 0);
}
