// Colour and gradient layers drawn on Mesa and read back.

#include "engine/2d/LayerColor.h"
#include "engine/2d/LayerGradient.h"
#include "engine/2d/Scene.h"
#include "engine/base/Director.h"
#include "tests/support/engine/EngineView.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <string>

namespace lumo2d {
namespace {

// Whether each channel of `pixel` lies within `tolerance` of `expected`.
::testing::AssertionResult near(const std::array<uint8_t, 4>& pixel, const Color3B& expected,
                                const std::array<int, 3>& tolerance) {
    const int want[3] = {expected.r, expected.g, expected.b};
    for (int i = 0; i < 3; ++i) {
        if (std::abs(pixel[i] - want[i]) > tolerance[i]) {
            return ::testing::AssertionFailure()
                   << "(" << int(pixel[0]) << ", " << int(pixel[1]) << ", " << int(pixel[2]) << ") is not (" << want[0]
                   << ", " << want[1] << ", " << want[2] << ")";
        }
    }
    return ::testing::AssertionSuccess();
}

// A 64x64 view under the 2D projection, running a scene with one layer.
class LayerColorGl : public ::testing::Test {
protected:
    void show(Layer* layer) {
        view.director()->setProjection(Director::Projection::_2D);
        Scene* scene = Scene::create();
        scene->addChild(layer);
        view.run(scene);
        view.tick();
    }

    support::EngineView view{64, 64};
};

TEST_F(LayerColorGl, AHalfTransparentLayerBlendsOverTheClearedFrame) {
    LayerColor* layer = LayerColor::create();
    layer->setColor(Color3B(255, 0, 0));
    layer->setOpacity(128);
    show(layer);
    for (auto [x, y] : {std::pair{0, 0}, std::pair{32, 32}, std::pair{63, 63}}) {
        EXPECT_TRUE(near(view.pixel(x, y), Color3B(128, 0, 0), {1, 1, 1})) << x << "," << y;
    }
}

TEST_F(LayerColorGl, ADiagonalGradientRunsCornerToCorner) {
    const Color3B start(200, 0, 40);
    const Color3B end(0, 100, 240);
    LayerGradient* layer = LayerGradient::create();
    layer->setStartColor(start);
    layer->setEndColor(end);
    layer->setVector(Vec2(1, 1));
    show(layer);

    // A corner pixel's centre sits half a pixel in along each axis: one pixel's step from the end.
    const std::array<int, 3> step = {200 / 64 + 1, 100 / 64 + 1, 200 / 64 + 1};
    EXPECT_TRUE(near(view.pixel(0, 0), start, step));
    EXPECT_TRUE(near(view.pixel(63, 63), end, step));
    const Color3B mean(100, 50, 140);
    EXPECT_TRUE(near(view.pixel(63, 0), mean, {1, 1, 1}));
    EXPECT_TRUE(near(view.pixel(0, 63), mean, {1, 1, 1}));
    EXPECT_TRUE(near(view.pixel(31, 32), mean, {1, 1, 1}));
}

}  // namespace
}  // namespace lumo2d
