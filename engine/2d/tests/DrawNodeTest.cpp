// Draw nodes: the triangles a polygon becomes, the buffer they live in, and, on Mesa, the
// antialiasing band and immediate rectangles read back.

#include "engine/2d/DrawNode.h"
#include "engine/2d/DrawPrimitives.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/tests/RendererFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace lumo2d {
namespace {

// Clockwise, so that the offsets point outwards.
const Vec2 kSquare[4] = {Vec2(0, 0), Vec2(0, 100), Vec2(100, 100), Vec2(100, 0)};
const Color4F kGreen(0, 1, 0, 1);
const Color4F kRed(1, 0, 0, 1);

::testing::AssertionResult at(const V2F_C4B_T2F& vertex, float x, float y) {
    // Allows for float rounding, and a failure carries the actual position so that EXPECT_TRUE
    // prints it.
    if (std::fabs(vertex.vertices.x - x) < 1e-4f && std::fabs(vertex.vertices.y - y) < 1e-4f) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "(" << vertex.vertices.x << ", " << vertex.vertices.y << ")";
}

using DrawNodeTest = testing::RecordingGLFixture;

TEST_F(DrawNodeTest, ASquareWithoutBorderIsInsetByHalfAnOffsetAndFringed) {
    DrawNode* node = DrawNode::create();
    node->drawPolygon(kSquare, 4, kGreen, 0, kRed);

    // The fill is a fan of 2 triangles (6 vertices) and each of the 4 edges adds 2 more (24),
    // which makes 30. The fill comes first, so the left edge's fringe starts at index 6.
    ASSERT_EQ(node->getBufferCount(), 30);
    const V2F_C4B_T2F* v = node->getBuffer();
    EXPECT_TRUE(at(v[0], 0.5f, 0.5f));  // the corner's offset is (-1, -1)
    // The corner (0, 100) has the offset (-1, 1); moving half of it inwards gives (0.5, 99.5).
    EXPECT_TRUE(at(v[1], 0.5f, 99.5f));
    EXPECT_EQ(v[0].colors, Color4B(0, 255, 0, 255));
    // First fringe triangle of the left edge: inner, inner, outer, all in the fill colour.
    EXPECT_TRUE(at(v[6], 0.5f, 0.5f));
    // The outer side moves half an offset the other way: (0, 100) + 0.5 * (-1, 1) = (-0.5, 100.5).
    // The fringe is therefore one unit wide, centred on the edge.
    EXPECT_TRUE(at(v[8], -0.5f, 100.5f));
    EXPECT_EQ(v[8].colors, Color4B(0, 255, 0, 255));
    // With no border, u runs from 0 on the inner side to the normal on the outer one, so only the
    // outer half of a full -1 to 1 ramp is used.
    EXPECT_EQ(v[6].u, 0);
    EXPECT_EQ(v[8].u, -1);  // the edge's outward normal
}

TEST_F(DrawNodeTest, AnOpaqueBorderRunsItsWidthEachSideOfTheEdge) {
    DrawNode* node = DrawNode::create();
    node->drawPolygon(kSquare, 4, kGreen, 2, kRed);

    const V2F_C4B_T2F* v = node->getBuffer();
    EXPECT_TRUE(at(v[0], 0, 0));  // no inset
    // The border's width replaces the half unit on both sides: (0, 0) - 2 * (-1, -1) = (2, 2)
    // inside, and (0, 100) + 2 * (-1, 1) = (-2, 102) outside.
    EXPECT_TRUE(at(v[6], 2, 2));
    EXPECT_TRUE(at(v[8], -2, 102));
    EXPECT_EQ(v[6].colors, Color4B(255, 0, 0, 255));
    EXPECT_EQ(v[6].u, 1);  // inner side: minus the normal
    EXPECT_EQ(v[8].u, -1);

    // A border colour with zero alpha counts as no border, whatever its width: the fill is inset
    // again and the fringe takes the fill colour.
    DrawNode* invisible = DrawNode::create();
    invisible->drawPolygon(kSquare, 4, kGreen, 2, Color4F(1, 0, 0, 0));
    EXPECT_TRUE(at(invisible->getBuffer()[0], 0.5f, 0.5f));
    EXPECT_EQ(invisible->getBuffer()[6].colors, Color4B(0, 255, 0, 255));
}

TEST_F(DrawNodeTest, ClearingKeepsTheGrownBuffer) {
    DrawNode* node = DrawNode::create();
    EXPECT_EQ(node->getBufferCapacity(), 512);
    // Seventeen squares take 510 vertices and still fit into 512; the eighteenth needs 540 and
    // makes the buffer grow.
    for (int i = 0; i < 20; ++i) {
        node->drawPolygon(kSquare, 4, kGreen, 0, kRed);
    }
    EXPECT_EQ(node->getBufferCount(), 600);
    const int grown = node->getBufferCapacity();
    EXPECT_GE(grown, 1024);

    // Clearing resets the count but not the capacity, and the next polygon is written from index 0
    // again.
    node->clear();
    node->drawPolygon(kSquare, 4, kGreen, 0, kRed);
    EXPECT_EQ(node->getBufferCount(), 30);
    EXPECT_EQ(node->getBufferCapacity(), grown);
    EXPECT_TRUE(at(node->getBuffer()[0], 0.5f, 0.5f));
}

TEST_F(DrawNodeTest, DegeneratePolygonsStayFinite) {
    DrawNode* node = DrawNode::create();
    // A single vertex has neither an area nor an edge, so nothing is added.
    node->drawPolygon(kSquare, 1, kGreen, 0, kRed);
    EXPECT_EQ(node->getBufferCount(), 0);

    const Vec2 spike[3] = {Vec2(0, 0), Vec2(10, 0), Vec2(5, 0)};  // edges turning straight back
    // At (10, 0) and (0, 0) the neighbouring edges have opposite normals, which sum to zero; a
    // mitred corner offset would divide by zero there. A triangle takes 3 vertices for its fill
    // and 18 for its edges, 21 in all.
    node->drawPolygon(spike, 3, kGreen, 1, kRed);
    ASSERT_EQ(node->getBufferCount(), 21);
    for (int i = 0; i < 21; ++i) {
        EXPECT_TRUE(std::isfinite(node->getBuffer()[i].vertices.x) && std::isfinite(node->getBuffer()[i].vertices.y))
            << i;
    }

    node->drawPolygon(kSquare, 2, kGreen, 0, kRed);  // two vertices: the two edges only
    // Two edges of 6 vertices each and no fill: 21 + 12 = 33.
    EXPECT_EQ(node->getBufferCount(), 33);
}

TEST_F(DrawNodeTest, DrawsItsBufferInOneCall) {
    DrawNode* node = DrawNode::create();
    node->drawPolygon(kSquare, 4, kGreen, 0, kRed);
    Renderer* renderer = Director::getInstance()->getRenderer();
    renderer->initGLView();
    // Setup calls are dropped here, so the counts below cover the drawing alone.
    gl.clearCalls();

    // The node only hands its work to the renderer; the GL draw call is looked for after render().
    node->draw(renderer, Mat4::IDENTITY, 0);
    renderer->render();

    EXPECT_EQ(gl.callsStartingWith("glDrawArrays("), std::vector<std::string>{"glDrawArrays(0x4, 0, 30)"});
    // 10240 bytes are 512 vertices of 20 bytes each, although only 30 of them are drawn.
    EXPECT_EQ(gl.countCalls("glBufferData(0x8892, 10240,"), 1u);  // the whole capacity, once
    EXPECT_EQ(renderer->getDrawnBatches(), 1);
    EXPECT_EQ(renderer->getDrawnVertices(), 30);
}

class DrawNodeGl : public testing::RealGLFixture {
public:
    // 4 pixels per unit; pixel i's centre is at (i + 0.5) / 4 + left.
    void look(float left, float bottom) {
        Mat4 projection;
        Mat4::createOrthographicOffCenter(left, left + 16, bottom, bottom + 16, -1, 1, &projection);
        Director::getInstance()->loadMatrix(Director::MatrixStackType::PROJECTION, projection);
    }
    // Draws one node with the projection loaded beforehand by look(), so look() has to be called
    // first.
    void drawn(DrawNode* node) {
        Renderer* renderer = Director::getInstance()->getRenderer();
        renderer->initGLView();
        node->draw(renderer, Mat4::IDENTITY, 0);
        renderer->render();
    }
};

TEST_F(DrawNodeGl, TheFringeReachesHalfAUnitOutside) {
    look(-8.125f, 42);  // the left edge of the square at pixel column 32.5
    DrawNode* node = DrawNode::create();
    node->drawPolygon(kSquare, 4, kGreen, 0, kRed);
    drawn(node);

    // Column 33 is centred at 33.5 / 4 - 8.125 = 0.25 and column 28 at 28.5 / 4 - 8.125 = -1. Row
    // 32 lies at 50.125, halfway up the square and far from its corners.
    EXPECT_EQ(pixel(33, 32), testing::rgba(0, 255, 0, 255));  // 0.25 inside
    EXPECT_EQ(pixel(28, 32), testing::rgba(0, 0, 0, 0));      // 1 outside
}

TEST_F(DrawNodeGl, ABorderRunsItsWidthOutside) {
    look(-8.125f, 42);
    DrawNode* node = DrawNode::create();
    node->drawPolygon(kSquare, 4, kGreen, 2, kRed);
    drawn(node);

    // By the same formula, columns 26, 20 and 50 lie at -1.5, -3 and 4.5, against a border that
    // reaches from -2 to 2.
    EXPECT_EQ(pixel(26, 32), testing::rgba(255, 0, 0, 255));  // 1.5 outside
    EXPECT_EQ(pixel(20, 32), testing::rgba(0, 0, 0, 0));      // 3 outside
    EXPECT_EQ(pixel(50, 32), testing::rgba(0, 255, 0, 255));  // well inside
}

TEST_F(DrawNodeGl, DrawSolidRectFillsItsRectangle) {
    Mat4 projection;  // one unit per pixel
    Mat4::createOrthographicOffCenter(0, kWidth, 0, kHeight, -1, 1, &projection);
    Director::getInstance()->loadMatrix(Director::MatrixStackType::PROJECTION, projection);

    DrawPrimitives::drawSolidRect(Vec2(10, 10), Vec2(30, 20), Color4F(0, 0, 1, 1));

    // The far sides are exclusive: the rectangle covers columns 10 to 29 and rows 10 to 19, so
    // column 30 and row 20 stay empty. No render() call is needed, as the rectangle is drawn at
    // once.
    EXPECT_EQ(pixel(10, 10), testing::rgba(0, 0, 255, 255));
    EXPECT_EQ(pixel(29, 19), testing::rgba(0, 0, 255, 255));
    EXPECT_EQ(pixel(30, 15), testing::rgba(0, 0, 0, 0));
    EXPECT_EQ(pixel(15, 20), testing::rgba(0, 0, 0, 0));
    EXPECT_EQ(Director::getInstance()->getRenderer()->getDrawnVertices(), 4);
}

}  // namespace
}  // namespace lumo2d
