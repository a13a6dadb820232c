// The Web tile's browser opening a page with a real headless Chromium: from presenting the screen
// (what a tap on the Web tile does once the receiver's display runs) to the first picture of the
// page in the window (the web view's layer showing the page's colour), on a pad of 1024x768, the
// page served on 127.0.0.1.
//   BM_WebTileToFirstPicture  the browser already runs (its start is counted on neither side); each
//                             opening has a page of its own, as the screen does, made ahead while
//                             the app rests between openings (sized and its screencast on, as the
//                             screen before had it) and ready before the tap (bench/devtools_open.py
//                             makes its page, sizes it and starts its screencast before timing too).
//   BM_FirstOpening           the app's first opening: no browser runs before the tap, so the
//                             browser's start is counted (bench/devtools_open.py --first counts it
//                             too, from starting the browser).
// bench/compare/web_open.sh and web_first_open.sh put them next to a bare DevTools client.
//
//   cmake --preset bench && cmake --build build/bench --target bench_WebOpenBench
//   LUMORA_BUNDLE=resources build/bench/bench/bench_WebOpenBench

#include "app/media/ZKStreamViewControllerBase.h"
#include "bench/PadBrowserHome.h"
#include "platform/core/Clock.h"
#include "platform/ui/Create.h"
#include "platform/ui/Layer.h"
#include "platform/ui/NavigationController.h"
#include "platform/web/ChromiumBrowser.h"
#include "platform/web/ReadyPages.h"
#include "tests/support/peers/LoopbackHttpService.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

// Large blocks stay with the process, as the app's main() has it: a picture is decoded into memory
// the process has used before, not into pages the kernel must first hand it.
const bool g_mallocAsTheApp = [] {
    mallopt(M_MMAP_THRESHOLD, 256 << 20);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    return true;
}();

constexpr double kRest = 1.0;       // seconds between openings
constexpr double kPageWait = 30.0;  // the longest a page made ahead may take

constexpr int kOpenings = 20;
constexpr int kFirstOpenings = 7;

// The page of bench/devtools_open.py: one colour.
const char* const kPage =
    "<!DOCTYPE html><html><head><title>Open</title></head>"
    "<body style='margin:0;height:100vh;background:rgb(40,160,90)'></body></html>";

bool showsPage(const plat::ui::Layer& layer) {
    const auto& contents = layer.contents();
    if (!contents || contents->isEmpty()) {
        return false;
    }
    const uint32_t pixel = contents->pixel(contents->width() / 2, contents->height() / 2);
    return std::abs(int((pixel >> 16) & 0xff) - 40) <= 8 && std::abs(int((pixel >> 8) & 0xff) - 160) <= 8 &&
           std::abs(int(pixel & 0xff) - 90) <= 8;
}

struct OpenRig : PadBrowserHome {
    OpenRig() : PadBrowserHome("lumora-web-open-bench") {
        plat::web::ReadyPages::prepare(plat::web::ChromiumBrowser::shared());
        waitForReadyPage();
    }
    // As bench/devtools_open.py makes its page before it times an opening.
    static void waitForReadyPage() {
        plat::testing::waitUntil(
            [] { return plat::web::ReadyPages::hasReadyPage(plat::web::ChromiumBrowser::shared()); }, kPageWait);
    }
    ~OpenRig() {
        window->setRootViewController(nullptr);
        plat::web::ChromiumBrowser::closeShared();
    }
    // Seconds from presenting the screen to the page in the window; negative when it never came.
    // With `warm`, the app comes to rest and has the next page made before it returns; without, the
    // browser is closed, so that the next opening starts it.
    double open(bool warm = true) {
        auto screen = plat::ui::create<ZKStreamViewControllerBase>();
        screen->setWebViewType(0);
        screen->setDocURL(plat::URL::parse(pages.baseURL() + "/open.html"));
        screen->setEnableHTTPStreaming(true);
        const double start = plat::Clock::realNow();
        root->presentViewController(plat::ui::NavigationController::create(screen), false);
        const bool shown =
            plat::testing::waitUntil([&] { return screen->webview() && showsPage(*screen->webview()->layer()); }, 30);
        const double elapsed = plat::Clock::realNow() - start;
        root->dismissViewControllerAnimated(false);
        screen.reset();
        if (!warm) {
            plat::web::ChromiumBrowser::closeShared();
        }
        // The app comes to rest before the next tap: the page closes and the next one is made.
        plat::testing::waitUntil([] { return false; }, kRest);
        if (warm) {
            waitForReadyPage();
        }
        return shown ? elapsed : -1;
    }

    support::LoopbackHttpService pages{[](const support::RecordedRequest& request) {
        return request.path == "/open.html" ? support::LoopbackHttpService::text(kPage, 200, "text/html") : nullptr;
    }};
};

void runOpenings(benchmark::State& state, bool warm) {
    OpenRig rig;
    if (!warm) {
        plat::web::ChromiumBrowser::closeShared();
        plat::testing::waitUntil([] { return false; }, kRest);
    }
    std::vector<double> seconds;
    for (auto _ : state) {
        const double elapsed = rig.open(warm);
        if (elapsed < 0) {
            state.SkipWithError("the page never showed");
            break;
        }
        seconds.push_back(elapsed);
        state.SetIterationTime(elapsed);
    }
    if (seconds.empty()) {
        return;
    }
    std::sort(seconds.begin(), seconds.end());
    const double median = seconds[seconds.size() / 2];
    state.counters["median_ms"] = median * 1000;
    state.counters["opens_per_second"] = 1 / median;
}

void BM_WebTileToFirstPicture(benchmark::State& state) {
    runOpenings(state, true);
}
BENCHMARK(BM_WebTileToFirstPicture)->Iterations(kOpenings)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_FirstOpening(benchmark::State& state) {
    runOpenings(state, false);
}
BENCHMARK(BM_FirstOpening)->Iterations(kFirstOpenings)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
