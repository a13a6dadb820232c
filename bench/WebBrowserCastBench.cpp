// The sending web browser's cast with a real headless Chromium: time from a casting-timer tick
// to the JPEG handed to the transmitter (ticks go on while the page's picture is on its way), 100 casts of a 1024x768
// page, p50 and p99. Next to it, in the same run, the bare picture round trip of the same web view (what
// bench_WebViewBench measures), the same way.
//
//   cmake --preset bench && cmake --build build/bench --target bench_WebBrowserCastBench
//   LUMORA_BUNDLE=resources build/bench/bench/bench_WebBrowserCastBench

#include "app/media/ZKStreamViewControllerBase.h"
#include "app/receivers/ZKDeviceController.h"
#include "bench/PadBrowserHome.h"
#include "platform/core/Clock.h"
#include "platform/core/ManualClock.h"
#include "platform/foundation/DeviceInfo.h"
#include "platform/ui/Create.h"
#include "platform/ui/Driver.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "platform/web/ChromiumWebView.h"
#include "platform/web/tests/WebViewAnswers.h"
#include "tests/support/app/ScriptedTransmitter.h"
#include "tests/support/app/SelectedReceiver.h"

#include <stdlib.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

namespace {

constexpr int kCasts = 100;

const char* const kPage =
    "<body style='margin:0'><div style='position:fixed;left:0;top:0;width:50%;height:50%;background:#c82828'>"
    "</div><div style='position:fixed;left:50%;top:0;width:50%;height:50%;background:#28c828'></div>"
    "<div style='position:fixed;left:0;top:50%;width:50%;height:50%;background:#2828c8'></div>"
    "<div style='position:fixed;left:50%;top:50%;width:50%;height:50%;background:#dcdc3c'></div>"
    "<h1 style='position:relative'>Cast</h1></body>";

// One browser screen on a pad, showing the page, casting to a transmitter that only records.
struct CastRig : PadBrowserHome {
    CastRig() : PadBrowserHome("lumora-web-cast-bench") {
        screen = plat::ui::create<ZKStreamViewControllerBase>();
        root->presentViewController(plat::ui::NavigationController::create(screen), false);
        plat::testing::waitUntil([this] { return screen->isViewLoaded(); });
        screen->webview()->loadHTMLString(kPage);
        plat::testing::waitUntil(
            [this] { return support::pageAnswer(*screen->webview(), "document.readyState") == "complete"; }, 30);
        // Only the casts measured here: no timer ticks in between.
        screen->releaseDispatchTimer();
    }
    plat::ui::testing::Driver driver;
    std::shared_ptr<ZKStreamViewControllerBase> screen;
};

// Made by the first benchmark, ended by the last one (before the program's statics go).
std::unique_ptr<CastRig> sharedRig;

CastRig& rig() {
    if (!sharedRig) {
        sharedRig = std::make_unique<CastRig>();
    }
    return *sharedRig;
}

void reportPercentiles(benchmark::State& state, std::vector<double> seconds) {
    if (seconds.empty()) {
        return;
    }
    std::sort(seconds.begin(), seconds.end());
    const auto at = [&](double q) { return seconds[std::min(seconds.size() - 1, size_t(q * double(seconds.size())))]; };
    state.counters["p50_ms"] = at(0.50) * 1000;
    state.counters["p99_ms"] = at(0.99) * 1000;
}

void BM_TimerTickToJpegHandedOn(benchmark::State& state) {
    auto& r = rig();
    std::vector<double> seconds;
    for (auto _ : state) {
        const size_t before = r.transmitter->calls("sendImageWithData").size();
        const double start = plat::Clock::now();
        // A tick sends the newest finished picture and asks for the next: the ticks go on (without
        // waiting for the page) until a cast goes out.
        const auto page = std::dynamic_pointer_cast<plat::web::ChromiumWebView>(r.screen->webview());
        const auto cast = [&] { return r.transmitter->calls("sendImageWithData").size() > before; };
        if (!plat::testing::waitUntil(
                [&] {
                    if (!cast() && !page->pictureOnItsWay()) {
                        r.screen->updateCacheAndSend();
                    }
                    return cast();
                },
                30)) {
            state.SkipWithError("no cast");
            break;
        }
        const double elapsed = r.transmitter->calls("sendImageWithData").back().time - start;
        seconds.push_back(elapsed);
        state.SetIterationTime(elapsed);
    }
    reportPercentiles(state, std::move(seconds));
}
BENCHMARK(BM_TimerTickToJpegHandedOn)->Iterations(kCasts)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_BarePictureRoundTrip(benchmark::State& state) {
    auto& r = rig();
    std::vector<double> seconds;
    for (auto _ : state) {
        const double start = plat::Clock::now();
        const plat::Image picture = support::pagePicture(*r.screen->webview(), 1.0);
        const double elapsed = plat::Clock::now() - start;
        if (picture.width() != 1024) {
            state.SkipWithError("no picture");
            break;
        }
        seconds.push_back(elapsed);
        state.SetIterationTime(elapsed);
    }
    reportPercentiles(state, std::move(seconds));
    sharedRig.reset();
}
BENCHMARK(BM_BarePictureRoundTrip)->Iterations(kCasts)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
