// Panels drawn by Mesa with a stencil buffer, read back: a red layer as large as the view, put
// inside clipping panels, shows only where they clip it; gradients run along their vector.

#include "engine/2d/LayerColor.h"
#include "engine/base/Director.h"
#include "engine/ui/Layout.h"
#include "engine/ui/tests/NineCellImage.h"
#include "engine/ui/tests/WidgetFixture.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

namespace lumo2d::ui {
namespace {

using PixelRgb = std::array<int, 3>;

constexpr PixelRgb kRed{255, 0, 0};
constexpr PixelRgb kBlue{0, 0, 255};
constexpr PixelRgb kBlack{0, 0, 0};

class LayoutGl : public testing::WidgetGlFixture {
protected:
    void SetUp() override {
        WidgetGlFixture::SetUp();
        view.director()->setProjection(Director::Projection::_2D);
    }

    Layout* panel(Node* parent, Vec2 position, Size size, Layout::ClippingType type) {
        Layout* layout = Layout::create();
        layout->setContentSize(size);
        layout->setPosition(position);
        layout->setClippingEnabled(true);
        layout->setClippingType(type);
        parent->addChild(layout);
        return layout;
    }

    // A red layer covering the whole view, whatever the parent's place.
    static void fillView(Node* parent) {
        LayerColor* fill = LayerColor::create();
        fill->initWithColor(Color4B(255, 0, 0, 255), kWidth, kHeight);
        fill->setPosition(parent->convertToNodeSpace(Vec2::ZERO));
        parent->addChild(fill);
    }

    void draw() {
        tick();
        view.finish();
        EXPECT_EQ(Layout::getCurrentStencilLayer(), -1);
    }

    PixelRgb at(Vec2 point) const {
        const auto p = view.pixel(static_cast<int>(point.x), static_cast<int>(point.y));
        return {p[0], p[1], p[2]};
    }

    // Each point of the view shows the colour given with it.
    void expectColours(const std::vector<std::pair<Vec2, PixelRgb>>& probes) const {
        for (const auto& [point, colour] : probes) {
            EXPECT_EQ(at(point), colour) << "at " << point.x << "," << point.y;
        }
    }
};

TEST_F(LayoutGl, NestedStencilPanelsClipAFullSizeChildToTheirIntersection) {
    Layout* outer = panel(scene, Vec2(50, 50), Size(200, 150), Layout::ClippingType::STENCIL);
    outer->setBackGroundColor(Color3B(0, 0, 255));
    outer->setBackGroundColorType(Layout::BackGroundColorType::SOLID);
    Layout* inner = panel(outer, Vec2(100, 50), Size(200, 150), Layout::ClippingType::STENCIL);
    fillView(inner);
    draw();

    expectColours({
        {{152, 102}, kRed},
        {{248, 198}, kRed},  // the intersection (150..250, 100..200), inside its corners
        {{148, 102}, kBlue},
        {{200, 98}, kBlue},  // the outer panel alone shows its background
        {{52, 52}, kBlue},
        {{248, 202}, kBlack},  // the outer panel's corner; above it
        {{252, 150}, kBlack},
        {{340, 240}, kBlack},  // the inner panel alone
        {{20, 20}, kBlack},
        {{460, 300}, kBlack},
    });
}

TEST_F(LayoutGl, ARotatedStencilPanelClipsAlongItsSlantedEdges) {
    Layout* layout = panel(scene, Vec2(150, 150), Size(200, 100), Layout::ClippingType::STENCIL);
    layout->setRotation(30);
    fillView(layout);
    draw();

    // Points in the panel's own space, 4 points inside or outside each edge.
    const std::vector<std::pair<Vec2, PixelRgb>> local = {
        {{4, 50}, kRed},     {{-4, 50}, kBlack}, {{196, 50}, kRed},    {{204, 50}, kBlack}, {{100, 4}, kRed},
        {{100, -4}, kBlack}, {{100, 96}, kRed},  {{100, 104}, kBlack}, {{10, 90}, kRed},    {{190, 10}, kRed},
    };
    std::vector<std::pair<Vec2, PixelRgb>> world;
    for (const auto& [point, colour] : local) {
        world.emplace_back(layout->convertToWorldSpace(point), colour);
    }
    expectColours(world);
    // Inside the axis-aligned box around the panel, left of its slanted left edge.
    const Vec2 outside(160, 220);
    ASSERT_LT(layout->convertToNodeSpace(outside).x, -20);
    ASSERT_TRUE(layout->getBoundingBox().containsPoint(outside));
    EXPECT_EQ(at(outside), kBlack);
}

TEST_F(LayoutGl, ScissorPanelsClipAtTheirRectangles) {
    Layout* outer = panel(scene, Vec2(100, 60), Size(120, 80), Layout::ClippingType::SCISSOR);
    Layout* inner = panel(outer, Vec2(-10, -20), Size(150, 130), Layout::ClippingType::SCISSOR);
    fillView(inner);
    // Drawn after the inner panel: the outer one still clips it.
    LayerColor* later = LayerColor::create();
    later->initWithColor(Color4B(0, 0, 255, 255), 400, 20);
    later->setPosition(Vec2(-50, 70));
    outer->addChild(later, 1);
    draw();

    EXPECT_EQ(inner->getClippingRect().size.width, 120);
    expectColours({
        {{100, 60}, kRed},
        {{219, 60}, kRed},
        {{100, 129}, kRed},
        {{219, 129}, kRed},  // exact corners
        {{99, 100}, kBlack},
        {{220, 100}, kBlack},
        {{150, 59}, kBlack},
        {{150, 140}, kBlack},
        {{150, 135}, kBlue},
        {{99, 135}, kBlack},
        {{220, 135}, kBlack},
    });
}

TEST_F(LayoutGl, AClippingPanelUnderAPlainNodeDoesNotSeeTheClippingPanelAbove) {
    Layout* far = panel(scene, Vec2(100, 60), Size(120, 80), Layout::ClippingType::SCISSOR);
    Node* plain = Node::create();
    far->addChild(plain);
    Layout* near = panel(plain, Vec2(-50, -40), Size(300, 200), Layout::ClippingType::SCISSOR);
    fillView(near);
    draw();

    expectColours({
        {{52, 22}, kRed},
        {{347, 218}, kRed},
        {{80, 100}, kRed},  // the near panel's own rectangle
        {{48, 100}, kBlack},
        {{352, 100}, kBlack},
        {{200, 222}, kBlack},
    });
}

TEST_F(LayoutGl, BackgroundsDrawUnderTheChildren) {
    // A gradient along (0, -1) runs from its start colour at the top to its end colour at the bottom.
    Layout* gradient = Layout::create();
    gradient->setContentSize(Size(100, 200));
    gradient->setPosition(Vec2(20, 60));
    gradient->setBackGroundColor(Color3B(255, 0, 0), Color3B(0, 0, 255));
    gradient->setBackGroundColorType(Layout::BackGroundColorType::GRADIENT);
    scene->addChild(gradient);

    // A nine-slice image stretched over a clipping panel that scales and turns it.
    const std::filesystem::path png =
        std::filesystem::path(::testing::TempDir()) / ("layout-gl-nine-" + std::to_string(::getpid()) + ".png");
    extension::testing::writeNineCellPng(png);
    Layout* framed = panel(scene, Vec2(300, 40), Size(120, 90), Layout::ClippingType::STENCIL);
    framed->setBackGroundImageScale9Enabled(true);
    framed->setBackGroundImage(png.string());
    framed->setBackGroundColor(Color3B(0, 0, 255));
    framed->setBackGroundColorType(Layout::BackGroundColorType::SOLID);
    framed->setBackGroundColorOpacity(128);
    framed->setRotation(-15);
    Layout* child = Layout::create();
    child->setContentSize(Size(60, 200));
    child->setPosition(Vec2(30, 30));
    child->setBackGroundColor(Color3B(0, 255, 0));
    child->setBackGroundColorType(Layout::BackGroundColorType::SOLID);
    framed->addChild(child);
    draw();

    const PixelRgb top = at(Vec2(70, 258));
    const PixelRgb bottom = at(Vec2(70, 61));
    EXPECT_GE(top[0], 250);
    EXPECT_LE(top[2], 5);
    EXPECT_LE(bottom[0], 5);
    EXPECT_GE(bottom[2], 250);
    EXPECT_TRUE(matchesGolden("layout-backgrounds"));
}

}  // namespace
}  // namespace lumo2d::ui
