// One touch-began dispatch to 2,000 nodes that each hold a scene-graph single-touch listener
// (none claims the touch, so all are called): once with the listener order left as sorted, and
// once after a z-order change before every dispatch, so that the dispatch re-sorts by walking the
// scene. The z-order change itself is not timed.

#include "engine/2d/Node.h"
#include "engine/2d/Scene.h"
#include "engine/base/Director.h"
#include "engine/base/EventDispatcher.h"
#include "engine/base/EventListenerTouch.h"
#include "engine/base/EventTouch.h"
#include "engine/base/Touch.h"
#include "engine/platform/GLView.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

constexpr int kNodes = 2000;

class ReadyView : public lumo2d::GLView {
public:
    bool isOpenGLReady() override { return true; }
};

struct Stage {
    lumo2d::Director* director = nullptr;
    ReadyView* view = nullptr;
    std::vector<lumo2d::Node*> nodes;
    long calls = 0;

    Stage() {
        director = lumo2d::Director::getInstance();
        view = new ReadyView();
        view->setFrameSize(1280, 720);
        director->setOpenGLView(view);
        auto* scene = lumo2d::Scene::create();
        director->runWithScene(scene);
        director->mainLoop();
        director->mainLoop();
        // 40 groups of 50 nodes, every node listening.
        for (int g = 0; g < kNodes / 50; ++g) {
            auto* group = lumo2d::Node::create();
            scene->addChild(group);
            for (int n = 0; n < 50; ++n) {
                auto* node = lumo2d::Node::create();
                group->addChild(node, n % 3 - 1);
                nodes.push_back(node);
                auto* listener = lumo2d::EventListenerTouchOneByOne::create();
                listener->onTouchBegan = [this](lumo2d::Touch*, lumo2d::Event*) {
                    ++calls;
                    return false;
                };
                director->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, node);
            }
        }
    }

    ~Stage() {
        director->end();
        director->mainLoop();
        view->release();
    }

    void dispatch(lumo2d::Touch* touch) {
        lumo2d::EventTouch event;
        event.setEventCode(lumo2d::EventTouch::EventCode::BEGAN);
        event.setTouches({touch});
        director->getEventDispatcher()->dispatchEvent(&event);
    }
};

void run(benchmark::State& state, bool reorder) {
    Stage stage;
    lumo2d::Touch touch;
    touch.setTouchInfo(0, 100, 100);
    stage.dispatch(&touch);  // first sort
    int z = 0;
    for (auto _ : state) {
        if (reorder) {
            state.PauseTiming();
            stage.nodes[static_cast<size_t>(z) % stage.nodes.size()]->setLocalZOrder(z % 5);
            ++z;
            state.ResumeTiming();
        }
        stage.dispatch(&touch);
    }
    state.counters["listeners called"] =
        benchmark::Counter(static_cast<double>(stage.calls), benchmark::Counter::kAvgIterations);
}

void BM_TouchDispatchSorted(benchmark::State& state) {
    run(state, false);
}

void BM_TouchDispatchAfterZOrderChange(benchmark::State& state) {
    run(state, true);
}

}  // namespace

BENCHMARK(BM_TouchDispatchSorted)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TouchDispatchAfterZOrderChange)->Unit(benchmark::kMicrosecond);
