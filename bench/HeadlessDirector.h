#pragma once
// A director running an empty scene on a headless Mesa view of the given size, on the real clock;
// ended when it goes.

#include "bench/HeadlessGL.h"
#include "engine/2d/Scene.h"
#include "engine/base/Director.h"
#include "tests/support/engine/EngineView.h"

namespace bench {

struct HeadlessDirector : support::EngineView {
    HeadlessDirector(int width, int height)
        : EngineView(width, height, {.depthFormat = kDepth24Stencil8, .manualClock = false}),
          director(EngineView::director()) {
        run(lumo2d::Scene::create());
    }

    lumo2d::Director* director;
};

}  // namespace bench
