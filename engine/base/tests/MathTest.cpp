/*
 * Checks the vector, matrix and quad types against small results worked out by hand. Each test
 * builds its own values, so no order between them matters. Matrices are stored column by column
 * and applied to column vectors, which puts a translation in elements 12 to 14. Results that go
 * through trigonometry or division are mostly compared with a tolerance. Copies, untouched outputs
 * and repeated products are compared byte for byte.
 */
#include "engine/base/Mat4.h"
#include "engine/base/V3F_C4B_T2F_Quad.h"
#include "engine/base/Vec2.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstring>

using namespace lumo2d;

namespace {

// Stricter than comparing floats: 0.0 and -0.0 count as different, while identical NaN patterns
// count as equal.
bool sameBits(const Mat4& a, const Mat4& b) {
    return std::memcmp(a.m, b.m, sizeof a.m) == 0;
}

// The same base gives the same bits each time, so a second call can serve as the expected value.
// Entry 3 is base + 9 % 7 - 1.5, or base + 0.5. With whole-number bases the entries are small
// multiples of 0.5, so their products and sums are exact in float.
Mat4 sample(float base) {
    Mat4 m;
    for (int i = 0; i < 16; ++i) {
        m.m[i] = base + static_cast<float>(i * i % 7) - 0.5f * static_cast<float>(i);
    }
    return m;
}

}  // namespace

TEST(Math, Normalization) {
    const Vec2 n = Vec2(3, 4).getNormalized();
    EXPECT_FLOAT_EQ(n.x, 0.6f);
    EXPECT_FLOAT_EQ(n.y, 0.8f);
    EXPECT_EQ(Vec2(0, 0).getNormalized().x, 0.0f);
    EXPECT_EQ(Vec2(0, 0).getNormalized().y, 0.0f);
    EXPECT_EQ(Vec2(1e-38f, 0).getNormalized().x, 1e-38f);  // length below the tolerance: unchanged

    // Squared length exactly 1: returned bit for bit, where scaling would change the last bit.
    const Vec2 unit(0.6f, 0.8f);
    // The bitwise check below means something only if this sum rounds to exactly 1, so the test
    // stops here otherwise.
    ASSERT_EQ(unit.x * unit.x + unit.y * unit.y, 1.0f);
    const Vec2 same = unit.getNormalized();
    EXPECT_EQ(std::memcmp(&same, &unit, sizeof unit), 0);

    Vec3 v(0, 3, 4);
    v.normalize();
    EXPECT_FLOAT_EQ(v.y, 0.6f);
    EXPECT_FLOAT_EQ(v.z, 0.8f);
    Vec3 zero;
    zero.normalize();
    EXPECT_EQ(zero.x + zero.y + zero.z, 0.0f);
}

TEST(Math, Vec2EqualsIsStrict) {
    // A difference of exactly FLT_EPSILON, about 1.2e-7, on one axis is already unequal; 1e-8 on
    // both is still equal.
    EXPECT_FALSE(Vec2(0, 0).equals(Vec2(FLT_EPSILON, 0)));
    EXPECT_FALSE(Vec2(0, 0).equals(Vec2(0, FLT_EPSILON)));
    EXPECT_TRUE(Vec2(0, 0).equals(Vec2(1e-8f, 1e-8f)));
    EXPECT_TRUE(Vec2::ZERO.equals(Vec2()));
}

TEST(Math, ConstructorTakesRows) {
    // Arguments read row by row, but storage runs down the columns. The second argument, row 0 of
    // column 1, therefore lands in m[4].
    const Mat4 m(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
    const float columnMajor[16] = {1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15, 4, 8, 12, 16};
    EXPECT_EQ(std::memcmp(m.m, columnMajor, sizeof columnMajor), 0);
    EXPECT_EQ(m.m[4], 2.0f);
    EXPECT_TRUE(sameBits(Mat4(), Mat4::IDENTITY));
}

TEST(Math, Perspective) {
    Mat4 p;
    Mat4::createPerspective(60, 1.5f, 10, 100, &p);
    // Half of 60 degrees is 30, whose cotangent is about 1.732; dividing by the aspect 1.5 gives
    // about 1.155 for m[0].
    const float f = static_cast<float>(1.0 / std::tan(30.0 * M_PI / 180.0));
    EXPECT_NEAR(p.m[0], f / 1.5f, 1e-6);
    EXPECT_NEAR(p.m[5], f, 1e-6);
    // This is -(far + near) / (far - near) with near 10 and far 100. Element 14 is -2 * far * near
    // over the same 90.
    EXPECT_FLOAT_EQ(p.m[10], -110.0f / 90.0f);
    EXPECT_EQ(p.m[11], -1.0f);
    EXPECT_FLOAT_EQ(p.m[14], -2000.0f / 90.0f);
    EXPECT_EQ(p.m[15], 0.0f);
    for (int i : {1, 2, 3, 4, 6, 7, 8, 9, 12, 13}) {
        EXPECT_EQ(p.m[i], 0.0f) << i;
    }

    // A half-angle on a multiple of pi/2 leaves dst as it was.
    for (float fov : {0.0f, 180.0f, 360.0f}) {
        // A recognisable pattern, unlike a default identity, shows up a partial write or a reset.
        Mat4 untouched = sample(3);
        Mat4::createPerspective(fov, 1.5f, 10, 100, &untouched);
        EXPECT_TRUE(sameBits(untouched, sample(3))) << fov;
    }
}

TEST(Math, OrthographicMapsCornersToClipSpace) {
    Mat4 o;
    Mat4::createOrthographicOffCenter(0, 480, 0, 320, -1024, 1024, &o);
    struct Case {
        Vec3 in, out;
    };
    // x maps as 2 * x / 480 - 1, so 0, 240 and 480 give -1, 0 and 1. The depth range is symmetric
    // about zero, so z = 0 stays 0.
    const Case cases[] = {{{0, 0, 0}, {-1, -1, 0}}, {{480, 320, 0}, {1, 1, 0}}, {{240, 160, 0}, {0, 0, 0}}};
    for (const Case& c : cases) {
        Vec3 r;
        o.transformPoint(c.in, &r);
        EXPECT_FLOAT_EQ(r.x, c.out.x);
        EXPECT_FLOAT_EQ(r.y, c.out.y);
        EXPECT_FLOAT_EQ(r.z, c.out.z);
    }
}

TEST(Math, InverseOfSingularMatrixFails) {
    Mat4 zero;
    // A default Mat4 is the identity, so the singular matrix has to be cleared by hand.
    std::memset(zero.m, 0, sizeof zero.m);
    Mat4 m = zero;
    EXPECT_FALSE(m.inverse());
    // A failed inverse leaves the matrix as it was, and getInversed() returns an equal copy
    // without reporting the failure.
    EXPECT_TRUE(sameBits(m, zero));
    EXPECT_TRUE(sameBits(zero.getInversed(), zero));

    Mat4 t;
    t.translate(3, -4, 5);
    ASSERT_TRUE(t.inverse());
    EXPECT_EQ(t.m[12], -3.0f);
    EXPECT_EQ(t.m[13], 4.0f);
    EXPECT_EQ(t.m[14], -5.0f);
}

// A product stored into either operand equals the same product stored elsewhere.
TEST(Math, ProductMayOverwriteAnOperand) {
    const Mat4 a = sample(1);
    const Mat4 b = sample(-2);
    Mat4 expected;
    Mat4::multiply(a, b, &expected);

    Mat4 intoFirst = a;
    // Writing results straight into the destination would replace elements that later columns
    // still read. The squared case below has both operands and the destination in one matrix.
    Mat4::multiply(intoFirst, b, &intoFirst);
    Mat4 intoSecond = b;
    Mat4::multiply(a, intoSecond, &intoSecond);
    Mat4 inPlace = a;
    inPlace.multiply(b);
    Mat4 square = a;
    Mat4::multiply(square, square, &square);
    Mat4 squareExpected;
    Mat4::multiply(a, a, &squareExpected);

    EXPECT_TRUE(sameBits(intoFirst, expected));
    EXPECT_TRUE(sameBits(intoSecond, expected));
    EXPECT_TRUE(sameBits(inPlace, expected));
    EXPECT_TRUE(sameBits(a * b, expected));
    EXPECT_TRUE(sameBits(square, squareExpected));
    // Column 0 of the product, element by element.
    EXPECT_EQ(expected.m[1], ((a.m[1] * b.m[0] + a.m[5] * b.m[1]) + a.m[9] * b.m[2]) + a.m[13] * b.m[3]);
}

// Points keep the un-divided result; vectors carry their own w.
TEST(Math, TransformsDoNotDivideByW) {
    Mat4 p;
    Mat4::createPerspective(60, 1.5f, 10, 100, &p);
    Vec3 point(1, 2, -50);
    p.transformPoint(&point);
    EXPECT_FLOAT_EQ(point.x, p.m[0] * 1);
    EXPECT_FLOAT_EQ(point.y, p.m[5] * 2);
    // The point enters with w = 1, which is what adds m[14]. Dividing by the resulting w of 50
    // would shrink all three values.
    EXPECT_FLOAT_EQ(point.z, p.m[10] * -50 + p.m[14]);

    Vec4 v(1, 2, -50, 1);
    p.transformVector(&v);
    // Element 11 is -1, so w comes out as -z, here 50.
    EXPECT_FLOAT_EQ(v.w, 50.0f);
    Vec3 direction;
    Mat4 t;
    t.translate(7, 8, 9);
    t.transformVector(1, 2, 3, 0, &direction);  // w = 0: translation ignored
    EXPECT_EQ(direction.x, 1.0f);
    EXPECT_EQ(direction.z, 3.0f);
}

TEST(Math, RotationsAndTranslate) {
    Mat4 rx;
    Mat4::createRotationX(static_cast<float>(M_PI / 2), &rx);
    Vec3 y(0, 1, 0);
    rx.transformPoint(&y);
    // The float nearest pi / 2 has a cosine of about -4e-8, not zero, hence the tolerance.
    EXPECT_NEAR(y.y, 0.0f, 1e-7);
    EXPECT_FLOAT_EQ(y.z, 1.0f);
    Mat4 ry;
    Mat4::createRotationY(static_cast<float>(M_PI / 2), &ry);
    Vec3 x(1, 0, 0);
    ry.transformPoint(&x);
    // A positive quarter turn takes +Y to +Z about the X axis, and +X to -Z about the Y axis.
    EXPECT_FLOAT_EQ(x.z, -1.0f);

    // The translation happens in the rotated frame.
    ry.translate(0, 0, 1);
    Vec3 origin;
    // The rotated Z axis points along +X, so the origin moves to (1, 0, 0). Translating after the
    // rotation in world axes would give (0, 0, 1).
    ry.transformPoint(&origin);
    EXPECT_FLOAT_EQ(origin.x, 1.0f);
    EXPECT_NEAR(origin.z, 0.0f, 1e-7);
}

TEST(Math, QuadCopiesEveryCorner) {
    V3F_C4B_T2F_Quad a;
    a.tl = {{1, 2, 3}, {1, 2, 3, 4}, {0.1f, 0.2f}};
    a.bl = {{4, 5, 6}, {5, 6, 7, 8}, {0.3f, 0.4f}};
    a.tr = {{7, 8, 9}, {9, 10, 11, 12}, {0.5f, 0.6f}};
    a.br = {{10, 11, 12}, {13, 14, 15, 16}, {0.7f, 0.8f}};
    V3F_C4B_T2F_Quad b;
    b = a;
    // Comparing the whole struct also covers the bytes between members, so it relies on the quad
    // having no padding.
    EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0);
    // Three floats take 12 bytes and the four colour bytes end at 16, where the texture
    // coordinates begin.
    EXPECT_EQ(offsetof(V3F_C4B_T2F, colors), 12u);
    EXPECT_EQ(offsetof(V3F_C4B_T2F, texCoords), 16u);
}
