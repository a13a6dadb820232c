// One action-manager tick with 10,000 nodes running one MoveBy each, next to a plain loop over
// 10,000 std::function<void(float)> that move a point each. The allocator is counted, so the report
// shows how many allocations a steady tick makes.

#include "bench/CountingAllocator.h"
#include "engine/2d/ActionManager.h"
#include "engine/2d/MoveBy.h"
#include "engine/2d/Node.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/PoolManager.h"

#include <functional>
#include <vector>

namespace {

constexpr int kNodes = 10000;
constexpr float kFrame = 1.0f / 60;
constexpr float kLongEnough = 1e9f;  // no move ends during the run

void BM_ActionManagerTick(benchmark::State& state) {
    auto* manager = new lumo2d::ActionManager();
    std::vector<lumo2d::Node*> nodes;
    for (int i = 0; i < kNodes; ++i) {
        lumo2d::Node* node = lumo2d::Node::create();
        manager->addAction(lumo2d::MoveBy::create(kLongEnough, lumo2d::Vec2(1e6f, 5e5f)), node, false);
        nodes.push_back(node);
    }
    lumo2d::PoolManager::getInstance()->getCurrentPool()->clear();  // the manager holds them now
    manager->update(kFrame);                                        // the first step of each move
    for (auto _ : state) {
        manager->update(kFrame);
    }
    countAllocations(state, [manager] { manager->update(kFrame); });
    benchmark::DoNotOptimize(nodes.front()->getPositionX());
    manager->release();
}
BENCHMARK(BM_ActionManagerTick);

struct Point {
    float x = 0;
    float y = 0;
};

void BM_FunctionVectorLoop(benchmark::State& state) {
    std::vector<Point> points(kNodes);
    std::vector<std::function<void(float)>> calls;
    for (Point& point : points) {
        calls.emplace_back([&point](float dt) {
            point.x += dt;
            point.y += dt / 2;
        });
    }
    timeCallLoop(state, calls, kFrame);
    benchmark::DoNotOptimize(points.front().x);
}
BENCHMARK(BM_FunctionVectorLoop);

}  // namespace
