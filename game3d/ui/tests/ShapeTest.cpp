// Widget shapes: rounded rectangles laid out corner by corner, the counts that leave a shape as
// it was, and texture coordinates from a rectangle or from the positions.

#include "game3d/core/Check.h"
#include "game3d/ui/CShape.h"

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace Hollo3D {
namespace {

::testing::AssertionResult At(const SPoint2D& got, float x, float y) {
    if (std::fabs(got.x - x) <= 1e-4f && std::fabs(got.y - y) <= 1e-4f) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "(" << got.x << ", " << got.y << ") instead of (" << x << ", " << y << ")";
}

// Shoelace: positive when the outline runs counter-clockwise in x-right, y-up terms.
float SignedArea(const std::vector<SPoint2D>& outline) {
    float twice = 0.0f;
    for (size_t i = 0; i < outline.size(); ++i) {
        const SPoint2D& a = outline[i];
        const SPoint2D& b = outline[(i + 1) % outline.size()];
        twice += a.x * b.y - b.x * a.y;
    }
    return twice / 2.0f;
}

TEST(Shape, NewShapeIsYellowWithABlueOutline) {
    CShape shape(12, GL_TRIANGLE_FAN);
    EXPECT_EQ(shape.m_nColor, 0xFF00FFFFu);
    EXPECT_EQ(shape.m_nColorLine, 0xFFFF0000u);
    EXPECT_EQ(shape.m_nPrimitive, static_cast<uint32_t>(GL_TRIANGLE_FAN));
    ASSERT_EQ(shape.m_vVert.size(), 12u);
    EXPECT_TRUE(At(shape.m_vVert[11], 0.0f, 0.0f));
}

TEST(Shape, RoundRectRunsClockwiseFromTheTopLeftArc) {
    CShape box(12, GL_TRIANGLE_FAN);
    box.BuildRoundRect(0.0f, 0.0f, 100.0f, 40.0f, 10.0f);
    const struct {
        int vertex;
        float x, y;
    } points[] = {{0, 0, 10}, {2, 10, 0}, {3, 90, 0}, {5, 100, 10}, {6, 100, 30}, {9, 10, 40}, {11, 0, 30}};
    for (const auto& p : points) {
        EXPECT_TRUE(At(box.m_vVert[static_cast<size_t>(p.vertex)], p.x, p.y)) << "vertex " << p.vertex;
    }
    // The middle of the top-left arc lies on the circle of radius 10 around (10, 10), half-way.
    const float d = 10.0f - 10.0f * std::numbers::sqrt2_v<float> / 2.0f;
    EXPECT_TRUE(At(box.m_vVert[1], d, d));
    // Each corner loses its square of side 10 less the two triangles of its arc.
    const float area = 100.0f * 40.0f - 4.0f * (100.0f - 100.0f * std::sin(std::numbers::pi_v<float> / 4.0f));
    EXPECT_NEAR(SignedArea(box.m_vVert), area, 1e-2f);

    // A negative width mirrors every vertex across the middle; the outline stays whole.
    CShape mirrored(12, GL_TRIANGLE_FAN);
    mirrored.BuildRoundRect(100.0f, 0.0f, -100.0f, 40.0f, 10.0f);
    for (size_t i = 0; i < 12; ++i) {
        EXPECT_TRUE(At(mirrored.m_vVert[i], 100.0f - box.m_vVert[i].x, box.m_vVert[i].y)) << "vertex " << i;
    }
    EXPECT_NEAR(SignedArea(mirrored.m_vVert), -area, 1e-2f);
}

TEST(Shape, RadiusIsHeldToHalfTheShorterSide) {
    CShape bar(12, GL_TRIANGLE_FAN);
    bar.BuildRoundRect(0.0f, 0.0f, 100.0f, 10.0f, 50.0f);
    EXPECT_TRUE(At(bar.m_vVert[0], 0, 5));
    EXPECT_TRUE(At(bar.m_vVert[2], 5, 0));
    EXPECT_TRUE(At(bar.m_vVert[3], 95, 0));
    EXPECT_TRUE(At(bar.m_vVert[8], 95, 10));

    // No radius: each corner repeated.
    CShape square(8, GL_LINE_LOOP);
    square.BuildRoundRect(5.0f, 5.0f, 10.0f, 20.0f, -3.0f);
    const float corners[8][2] = {{5, 5}, {5, 5}, {15, 5}, {15, 5}, {15, 25}, {15, 25}, {5, 25}, {5, 25}};
    for (size_t i = 0; i < 8; ++i) {
        EXPECT_TRUE(At(square.m_vVert[i], corners[i][0], corners[i][1])) << "vertex " << i;
    }
}

TEST(Shape, CircleWhenTheSidesAreTwiceTheRadius) {
    CShape dot(24, GL_TRIANGLE_FAN);
    dot.BuildRoundRect(-6.0f, 4.0f, 12.0f, 12.0f, 6.0f);
    for (size_t i = 0; i < 24; ++i) {
        const float distance = std::hypot(dot.m_vVert[i].x - 0.0f, dot.m_vVert[i].y - 10.0f);
        EXPECT_NEAR(distance, 6.0f, 1e-4f) << "vertex " << i;
    }
}

TEST(Shape, CountsAndSizesOutsideTheRulesLeaveOrMarkTheVertices) {
    // Counts below 4, and counts of 5 or more that are not multiples of 4, change nothing.
    for (int count : {1, 3, 10}) {
        CShape shape(count, GL_TRIANGLE_FAN);
        for (SPoint2D& p : shape.m_vVert) {
            p = {7.0f, 8.0f};
        }
        shape.BuildRoundRect(0.0f, 0.0f, 100.0f, 40.0f, 10.0f);
        for (const SPoint2D& p : shape.m_vVert) {
            EXPECT_TRUE(At(p, 7.0f, 8.0f)) << count << " vertices";
        }
    }

    // Without area, a quad hangs below the first side and the rest repeat the first vertex.
    const struct {
        int count;
        float x, y, w, h, r;
        std::vector<SPoint2D> points;
    } flat[] = {
        {6, 0, 0, 100, 0, 10, {{0, 0}, {100, 0}, {105, 10}, {-5, 10}, {0, 0}, {0, 0}}},
        {8, 10, 20, 0, 50, -4, {{10, 20}, {10, 20}, {12, 24}, {8, 24}, {10, 20}, {10, 20}, {10, 20}, {10, 20}}},
    };
    for (const auto& c : flat) {
        CShape shape(c.count, GL_LINE_LOOP);
        shape.BuildRoundRect(c.x, c.y, c.w, c.h, c.r);
        for (size_t i = 0; i < c.points.size(); ++i) {
            EXPECT_TRUE(At(shape.m_vVert[i], c.points[i].x, c.points[i].y)) << c.count << " vertices, vertex " << i;
        }
    }
}

TEST(Shape, TextureCoordinates) {
    CShape box(12, GL_TRIANGLE_FAN);
    box.BuildRoundRect(0.0f, 0.0f, 100.0f, 40.0f, 10.0f);
    box.SetTexFromPositions(0.0f, 0.0f, 100.0f, 40.0f);
    EXPECT_TRUE(At(box.m_vTex[3], 0.9f, 0.0f));
    EXPECT_TRUE(At(box.m_vTex[11], 0.0f, 0.75f));
    // Moved by a height and divided by its negative: v turns upside down.
    box.SetTexFromPositions(0.0f, -40.0f, 100.0f, -40.0f);
    EXPECT_TRUE(At(box.m_vTex[3], 0.9f, 1.0f));

    box.SetTexRect(0.0f, 0.0f, 1.0f, 1.0f);  // not a 4-vertex shape: unchanged
    EXPECT_TRUE(At(box.m_vTex[3], 0.9f, 1.0f));

    CShape cell(4, GL_TRIANGLE_FAN);
    cell.SetTexRect(0.0f, 1.0f, 1.0f, -1.0f);
    const float uv[4][2] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_TRUE(At(cell.m_vTex[i], uv[i][0], uv[i][1])) << "vertex " << i;
    }
}

TEST(ShapeDeathTest, AShapeNeedsAVertex) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(CShape(0, GL_TRIANGLE_FAN), "Assertion failed: \\(numVert >= 1\\), function CShape");
}

}  // namespace
}  // namespace Hollo3D
