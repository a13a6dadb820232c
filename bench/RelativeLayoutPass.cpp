// One relative layout pass over 50, 100 and 200 widgets, each aligned below the next one in the
// child list and the last to the panel's top left: the worst order, one widget placed per sweep,
// so the pass grows with the cube of the count. Next to it, one column pass over the same widgets,
// in the same run: every widget placed once, the floor.

#include "engine/base/AutoreleasePool.h"
#include "engine/base/PoolManager.h"
#include "engine/ui/LinearLayoutParameter.h"
#include "engine/ui/RelativeLayoutParameter.h"
#include "engine/ui/tests/LayoutTestPanel.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

using lumo2d::ui::testing::LayoutTestPanel;
using Align = lumo2d::ui::RelativeLayoutParameter::RelativeAlign;

// A retained panel of `count` 20x10 widgets that carry both a relative and a linear rule; the
// relative one is in use unless the panel is a column.
LayoutTestPanel* makeChain(LayoutTestPanel::Kind kind, int count) {
    auto* panel = LayoutTestPanel::create(kind, lumo2d::Size(200, 100));
    panel->retain();
    for (int i = 0; i < count; ++i) {
        lumo2d::ui::Widget* widget = lumo2d::ui::Widget::create();
        widget->ignoreContentAdaptWithSize(false);
        widget->setContentSize(lumo2d::Size(20, 10));
        widget->setLayoutParameter(lumo2d::ui::LinearLayoutParameter::create());
        auto* rule = lumo2d::ui::RelativeLayoutParameter::create();
        rule->setRelativeName("w" + std::to_string(i));
        if (i + 1 < count) {
            rule->setAlign(Align::BELOW_LEFT_ALIGNED);
            rule->setRelativeToWidgetName("w" + std::to_string(i + 1));
        } else {
            rule->setAlign(Align::PARENT_TOP_LEFT);
        }
        widget->setLayoutParameter(rule);
        if (kind != LayoutTestPanel::Kind::RELATIVE) {
            widget->setLayoutParameter(lumo2d::ui::LinearLayoutParameter::create());
        }
        panel->addChild(widget);
    }
    lumo2d::PoolManager::getInstance()->getCurrentPool()->clear();
    return panel;
}

void runPasses(benchmark::State& state, LayoutTestPanel::Kind kind) {
    const int count = static_cast<int>(state.range(0));
    LayoutTestPanel* panel = makeChain(kind, count);
    lumo2d::AutoreleasePool* pool = lumo2d::PoolManager::getInstance()->getCurrentPool();
    for (auto _ : state) {
        panel->doLayout();
        pool->clear();  // the pass's manager
    }
    state.counters["children"] = count;
    panel->release();
}

void BM_RelativePassChainedBackwards(benchmark::State& state) {
    runPasses(state, LayoutTestPanel::Kind::RELATIVE);
}
BENCHMARK(BM_RelativePassChainedBackwards)->Arg(50)->Arg(100)->Arg(200)->Unit(benchmark::kMicrosecond);

void BM_VerticalPass(benchmark::State& state) {
    runPasses(state, LayoutTestPanel::Kind::VERTICAL);
}
BENCHMARK(BM_VerticalPass)->Arg(50)->Arg(100)->Arg(200)->Unit(benchmark::kMicrosecond);

}  // namespace
