// CPU time per frame (update, visit and render, ended with glFinish) of a 1280x720 headless Mesa
// view (llvmpipe, two threads) showing a vertical list of 200 button-like items during a fling:
// each item a touch-enabled panel 300x30 with a 20x20 image of the test sheet as its background,
// 4 points apart, the list clipping by stencil. Next to it, in the same run, the same frame with
// 200 sprites of the same image under one plain node that moves as far each frame: what the widget
// layer costs per item. The CPU column is the main thread's, not llvmpipe's rasterising.

#include "bench/HeadlessDirector.h"
#include "engine/2d/Sprite.h"
#include "engine/2d/SpriteFrameCache.h"
#include "engine/ui/ListView.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 720;
constexpr int kItems = 200;
constexpr float kItemHeight = 30;
constexpr float kMargin = 4;
constexpr float kScrollSpeed = 1000;  // the fastest fling

std::string listFlingSheet() {
    const char* data = std::getenv("LUMORA_TEST_DATA");
    return std::string(data != nullptr ? data : LUMORA_SOURCE_DIR "/tests/data") + "/sprites/sheet-0.plist";
}

// A list that flings again whenever its fling ends, from the top once it reached the bottom.
class FlingingList : public lumo2d::ui::ListView {
public:
    static FlingingList* create() {
        auto* list = new FlingingList();
        list->init();
        list->autorelease();
        return list;
    }

    void keepFlinging() {
        if (m_autoScroll) {
            return;
        }
        if (m_innerContainer->getBottomBoundary() >= m_bottomBoundary) {
            m_innerContainer->setPositionY(getContentSize().height - m_innerContainer->getContentSize().height);
        }
        startAttenuatingAutoScroll(lumo2d::Vec2(0, 1), kScrollSpeed);
    }
};

struct FlingStage : bench::HeadlessDirector {
    explicit FlingStage(bool widgets) : HeadlessDirector(kWidth, kHeight) {
        director->setProjection(lumo2d::Director::Projection::_2D);
        lumo2d::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(listFlingSheet());
        auto* scene = lumo2d::Scene::create();
        if (widgets) {
            list = FlingingList::create();
            list->setContentSize(lumo2d::Size(400, kHeight));
            list->setItemsMargin(kMargin);
            for (int i = 0; i < kItems; ++i) {
                auto* item = lumo2d::ui::Layout::create();
                item->setContentSize(lumo2d::Size(300, kItemHeight));
                item->setTouchEnabled(true);
                item->setBackGroundImage("dot.png", lumo2d::ui::Widget::TextureResType::PLIST);
                list->pushBackCustomItem(item);
            }
            scene->addChild(list);
        } else {
            column = lumo2d::Node::create();
            for (int i = 0; i < kItems; ++i) {
                lumo2d::Sprite* sprite = lumo2d::Sprite::createWithSpriteFrameName("dot.png");
                sprite->setPosition(lumo2d::Vec2(150, -static_cast<float>(i) * (kItemHeight + kMargin)));
                column->addChild(sprite);
            }
            scene->addChild(column);
        }
        run(scene);
        frame();
    }

    void frame() {
        if (list != nullptr) {
            list->keepFlinging();
        } else {
            // As far as a fling at full speed goes in a frame at 60 per second, wrapping at the end.
            const float y = column->getPositionY() + kScrollSpeed / 60;
            column->setPositionY(y > kItems * (kItemHeight + kMargin) ? 0.0f : y);
        }
        director->mainLoop();
        finish();
    }

    FlingingList* list = nullptr;
    lumo2d::Node* column = nullptr;
};

void BM_ListViewFling200Items(benchmark::State& state) {
    FlingStage stage(true);
    for (auto _ : state) {
        stage.frame();
    }
}

void BM_PlainNode200Sprites(benchmark::State& state) {
    FlingStage stage(false);
    for (auto _ : state) {
        stage.frame();
    }
}

}  // namespace

BENCHMARK(BM_ListViewFling200Items)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainNode200Sprites)->Unit(benchmark::kMicrosecond);
