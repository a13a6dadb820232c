// One visit of a 5,000-node tree (root, 50 groups of 1 + 99 leaves) in which 50 random nodes (1%)
// move every frame, counting node-to-parent rebuilds and model-view products per visit. Next to it,
// a flat loop of as many GLM mat4 products as the visits averaged, and one of a product per node,
// in the same run.

#include "engine/2d/Node.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Director.h"
#include "engine/base/PoolManager.h"

#include <benchmark/benchmark.h>

#include <glm/glm.hpp>

#include <random>
#include <vector>

namespace {

long g_rebuilds = 0;
long g_products = 0;
double g_productsPerVisit = 0;

// Counts each read of the node-to-parent matrix (one per model-view product in a visit) and each
// read that had to rebuild it.
class CountingNode : public lumo2d::Node {
public:
    static CountingNode* make() {
        auto* node = new CountingNode();
        node->autorelease();
        return node;
    }
    const lumo2d::Mat4& getNodeToParentTransform() const override {
        ++g_products;
        if (m_transformDirty) {
            ++g_rebuilds;
        }
        return Node::getNodeToParentTransform();
    }
};

constexpr int kGroups = 50;
constexpr int kLeavesPerGroup = 99;
constexpr int kMovingPerFrame = 50;

void BM_VisitTreeOnePercentMoving(benchmark::State& state) {
    lumo2d::Director* director = lumo2d::Director::getInstance();
    CountingNode* root = CountingNode::make();
    root->retain();
    std::vector<lumo2d::Node*> nodes;
    for (int g = 0; g < kGroups; ++g) {
        CountingNode* group = CountingNode::make();
        group->setPosition(lumo2d::Vec2(static_cast<float>(g), 0));
        root->addChild(group);
        nodes.push_back(group);
        for (int l = 0; l < kLeavesPerGroup; ++l) {
            CountingNode* leaf = CountingNode::make();
            leaf->setPosition(lumo2d::Vec2(static_cast<float>(l), static_cast<float>(g)));
            leaf->setRotation(static_cast<float>(l));
            leaf->setAnchorPoint(lumo2d::Vec2(0.5f, 0.5f));
            leaf->setContentSize(lumo2d::Size(8, 8));
            group->addChild(leaf);
            nodes.push_back(leaf);
        }
    }
    lumo2d::PoolManager::getInstance()->getCurrentPool()->clear();
    root->visit(director->getRenderer(), lumo2d::Mat4::IDENTITY, 0);

    std::mt19937 random(7);
    std::uniform_int_distribution<size_t> pick(0, nodes.size() - 1);
    float step = 0;
    g_rebuilds = g_products = 0;
    long visits = 0;
    for (auto _ : state) {
        state.PauseTiming();
        step += 1;
        for (int i = 0; i < kMovingPerFrame; ++i) {
            lumo2d::Node* moving = nodes[pick(random)];
            moving->setPosition(lumo2d::Vec2(step, moving->getPositionY()));
        }
        state.ResumeTiming();
        root->visit(director->getRenderer(), lumo2d::Mat4::IDENTITY, 0);
        ++visits;
    }
    state.counters["nodes"] = static_cast<double>(nodes.size());
    state.counters["rebuilds_per_visit"] = static_cast<double>(g_rebuilds) / static_cast<double>(visits);
    g_productsPerVisit = static_cast<double>(g_products) / static_cast<double>(visits);
    state.counters["products_per_visit"] = g_productsPerVisit;
    root->release();
    director->end();
    director->mainLoop();
}
BENCHMARK(BM_VisitTreeOnePercentMoving);

// state.range(0): 0 for as many products as a visit averaged, else that many.
void BM_GlmProducts(benchmark::State& state) {
    long count = state.range(0) != 0 ? state.range(0) : static_cast<long>(g_productsPerVisit + 0.5);
    std::vector<glm::mat4> locals(static_cast<size_t>(count > 0 ? count : 1), glm::mat4(1.0f));
    for (size_t i = 0; i < locals.size(); ++i) {
        locals[i][3][0] = static_cast<float>(i);
    }
    glm::mat4 parent(1.0f);
    parent[3][1] = 2.0f;
    std::vector<glm::mat4> results(locals.size());
    for (auto _ : state) {
        for (long i = 0; i < count; ++i) {
            results[static_cast<size_t>(i)] = parent * locals[static_cast<size_t>(i)];
        }
        benchmark::DoNotOptimize(results.data());
        benchmark::ClobberMemory();
    }
    state.counters["products"] = static_cast<double>(count);
}
BENCHMARK(BM_GlmProducts)->Arg(0)->Arg(kGroups*(1 + kLeavesPerGroup));

}  // namespace
