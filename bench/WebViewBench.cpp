// The headless Chromium web view: time from making a view to its first script answer; one
// 1024x768 picture as PNG and as JPEG, from the request to a decoded plat::Image; frames per
// second of the live picture of an animated page (1024x768 and 1280x720, the latter also drawn;
// bench/compare/web_cast.sh puts 1280x720 undrawn next to a bare DevTools screencast client);
// the same page drawn in the app's window (BM_PageDrawnInAWindow, bench/compare/web_window.sh);
// and the picture a cast takes of that page at 1280x720, from a screenshot (live picture off) or from the newest live
// frame (on), with how many of them needed a screenshot. Pages are data pages: nothing leaves the host.
//
//   LUMORA_BENCH_SECONDS=30 build/bench/bench/bench_WebViewBench --benchmark_filter=Window
//                                     counts the window's frames longer (for a profile)

#include "platform/core/Clock.h"
#include "platform/core/RunLoop.h"
#include "platform/foundation/DeviceInfo.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowHost.h"
#include "platform/web/ChromiumBrowser.h"
#include "platform/web/ChromiumWebView.h"
#include "platform/web/tests/WebViewAnswers.h"
#include "tests/support/XServer.h"

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

using plat::web::ChromiumWebView;

constexpr double kLoadSeconds = 20;
constexpr double kScreencastSeconds = 3;
// Frames of the screencast's first second are not counted: the browser is still settling.
constexpr double kWarmUpSeconds = 1;

const char* const kAnimatedPage =
    "<style>@keyframes spin{to{transform:rotate(360deg)}}"
    "div{width:400px;height:400px;margin:100px;background:#336699;animation:spin 1s linear infinite}</style>"
    "<body style='margin:0;background:#fff'><div></div></body>";

// Large blocks stay with the process, as the app's main() has it.
const bool g_mallocAsTheApp = [] {
    mallopt(M_MMAP_THRESHOLD, 256 << 20);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    return true;
}();

void runUntil(const std::function<bool()>& done, double seconds) {
    double end = plat::Clock::now() + seconds;
    while (!done() && plat::Clock::now() < end) {
        plat::RunLoop::main().runFor(0.005);
    }
}

std::shared_ptr<ChromiumWebView> loadedView(const std::string& html, double width = 1024, double height = 768) {
    plat::DeviceInfo::shared().pinScreen({width, height}, 1.0);
    auto view = ChromiumWebView::create({0, 0, width, height});
    view->loadHTMLString(html);
    runUntil([&] { return support::pageAnswer(*view, "document.readyState") == "complete"; }, kLoadSeconds);
    return view;
}

// CPU seconds used so far by a process and all its descendants (the browser's own processes).
double treeCpuSeconds(pid_t root) {
    std::map<pid_t, std::vector<pid_t>> children;
    std::map<pid_t, double> cpu;
    const double tick = double(sysconf(_SC_CLK_TCK));
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) {
            continue;
        }
        std::ifstream file(entry.path() / "stat");
        std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        const auto nameEnd = text.rfind(')');
        if (nameEnd == std::string::npos) {
            continue;
        }
        // After the name: state, ppid, then 9 fields before utime and stime.
        std::istringstream fields(text.substr(nameEnd + 1));
        std::string state;
        pid_t parent = 0;
        std::string skipped;
        double user = 0;
        double system = 0;
        fields >> state >> parent;
        for (int i = 0; i < 9; ++i) {
            fields >> skipped;
        }
        fields >> user >> system;
        const pid_t pid = pid_t(std::stol(name));
        children[parent].push_back(pid);
        cpu[pid] = (user + system) / tick;
    }
    double total = 0;
    std::vector<pid_t> todo{root};
    while (!todo.empty()) {
        const pid_t pid = todo.back();
        todo.pop_back();
        total += cpu[pid];
        const auto& below = children[pid];
        todo.insert(todo.end(), below.begin(), below.end());
    }
    return total;
}

// CPU seconds used so far by this process (all its threads).
double ownCpuSeconds() {
    timespec used{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &used);
    return double(used.tv_sec) + double(used.tv_nsec) / 1e9;
}

void BM_MakeViewToFirstAnswer(benchmark::State& state) {
    for (auto _ : state) {
        auto view = ChromiumWebView::create({0, 0, 1024, 768});
        benchmark::DoNotOptimize(support::pageAnswer(*view, "6*7"));
        state.PauseTiming();
        view->close();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_MakeViewToFirstAnswer)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Picture(benchmark::State& state, const std::string& format) {
    auto view = loadedView("<body style='margin:0;background:#336699'><h1>Picture</h1></body>");
    for (auto _ : state) {
        std::optional<plat::Image> picture;
        view->capture(format, [&](plat::Image taken) { picture = std::move(taken); });
        runUntil([&] { return picture.has_value(); }, kLoadSeconds);
        if (!picture || picture->width() != 1024) {
            state.SkipWithError("no picture");
        }
    }
    view->close();
}
BENCHMARK_CAPTURE(BM_Picture, png, std::string("png"))->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Picture, jpeg, std::string("jpeg"))->Unit(benchmark::kMillisecond)->UseRealTime();

// With `drawn`, the layer's contents are taken on every turn of the main loop, as a window drawing
// the view would (the newest frame decoded off the main thread each time it is asked); without,
// nothing shows the view and frames stay undecoded. Also the browser's CPU time a frame (all its
// processes).
void BM_LiveFramesPerSecond(benchmark::State& state) {
    auto view = loadedView(kAnimatedPage, double(state.range(0)), double(state.range(1)));
    const bool drawn = state.range(2) != 0;
    const pid_t browser = view->browser() ? view->browser()->pid() : -1;
    auto draw = [&] {
        if (drawn) {
            benchmark::DoNotOptimize(view->layer()->contents());
        }
        return false;
    };
    double frames = 0;
    double seconds = 0;
    double browserSeconds = 0;
    for (auto _ : state) {
        // As bench/devtools_screencast.py: the first frame after the warm-up starts the clock.
        view->setShowsLivePicture(true);
        const long first = view->liveFrameCount() + 1;
        runUntil([&] { return view->liveFrameCount() >= first; }, kLoadSeconds);
        runUntil(draw, kWarmUpSeconds);
        const long counted = view->liveFrameCount() + 1;
        runUntil([&] { return draw() || view->liveFrameCount() >= counted; }, kLoadSeconds);
        const double browserStart = treeCpuSeconds(browser);
        const double start = plat::Clock::now();
        runUntil(draw, kScreencastSeconds);
        seconds += plat::Clock::now() - start;
        frames += double(view->liveFrameCount() - counted);
        browserSeconds += treeCpuSeconds(browser) - browserStart;
        view->setShowsLivePicture(false);
    }
    state.counters["frames_per_second"] = seconds > 0 ? frames / seconds : 0;
    state.counters["browser_cpu_ms_per_frame"] = frames > 0 ? 1000 * browserSeconds / frames : 0;
    view->close();
}
BENCHMARK(BM_LiveFramesPerSecond)
    ->Args({1024, 768, 0})
    ->Args({1280, 720, 0})
    ->Args({1280, 720, 1})
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

// The page drawn in a window: a live 1280x720 web view fills the app's window (the window host on
// an X server of its own, drawn with Mesa's GL as the app draws). Counts the frames the window shows, each with a newer
// picture of the page, over 3 s after a second of warm-up (the first frame shown after it starts the clock), with the
// frames the browser sent meanwhile and the frames decoded for each one shown.
void BM_PageDrawnInAWindow(benchmark::State& state) {
    const auto server = support::startXServer(240, "1280x720x24");
    if (!server) {
        state.SkipWithError("no X server");
        return;
    }
    setenv("DISPLAY", server->display.c_str(), 1);
    unsetenv("WAYLAND_DISPLAY");
    plat::DeviceInfo::shared().pinScreen({1280, 720}, 1.0);
    std::string error;
    auto host = plat::ui::WindowHost::open("Lumora", &error);
    if (!host) {
        state.SkipWithError(("no window: " + error).c_str());
        return;
    }
    auto window = plat::ui::Window::create(plat::ui::Screen::mainScreen().bounds());
    auto view = ChromiumWebView::create(window->bounds());
    window->addSubview(view);
    window->makeKeyAndVisible();
    view->setShowsLivePicture(true);
    view->loadHTMLString(kAnimatedPage);
    runUntil([&] { return support::pageAnswer(*view, "document.readyState") == "complete"; }, kLoadSeconds);

    const pid_t browser = view->browser() ? view->browser()->pid() : -1;
    double shown = 0;
    double sent = 0;
    double decoded = 0;
    double seconds = 0;
    double browserSeconds = 0;
    double allSeconds = 0;  // this process, the browser and the X server
    double ownSeconds = 0;
    for (auto _ : state) {
        const long first = view->liveFrameCount() + 1;
        runUntil([&] { return view->liveFrameCount() >= first; }, kLoadSeconds);
        plat::RunLoop::main().runFor(kWarmUpSeconds);
        const unsigned long shownBefore = host->framesShown() + 1;
        runUntil([&] { return host->framesShown() >= shownBefore; }, kLoadSeconds);
        const long sentBefore = view->liveFrameCount();
        const long decodedBefore = view->liveFrameDecodeCount();
        const double browserBefore = treeCpuSeconds(browser);
        const double allBefore = treeCpuSeconds(getpid());
        const double ownBefore = ownCpuSeconds();
        const double start = plat::Clock::now();
        const char* counted = getenv("LUMORA_BENCH_SECONDS");
        plat::RunLoop::main().runFor(counted ? atof(counted) : kScreencastSeconds);
        seconds += plat::Clock::now() - start;
        shown += double(host->framesShown() - shownBefore);
        sent += double(view->liveFrameCount() - sentBefore);
        decoded += double(view->liveFrameDecodeCount() - decodedBefore);
        ownSeconds += ownCpuSeconds() - ownBefore;
        allSeconds += treeCpuSeconds(getpid()) - allBefore;
        browserSeconds += treeCpuSeconds(browser) - browserBefore;
    }
    state.counters["frames_per_second"] = seconds > 0 ? shown / seconds : 0;
    state.counters["sent_per_second"] = seconds > 0 ? sent / seconds : 0;
    state.counters["decodes_per_shown_frame"] = shown > 0 ? decoded / shown : 0;
    // CPU a frame shown: the browser's, this process's, and the X server's (the rest of the tree).
    const double perFrame = shown > 0 ? 1000 / shown : 0;
    state.counters["browser_cpu_ms_per_frame"] = browserSeconds * perFrame;
    state.counters["app_cpu_ms_per_frame"] = ownSeconds * perFrame;
    state.counters["x_cpu_ms_per_frame"] = (allSeconds - browserSeconds - ownSeconds) * perFrame;
    view->setShowsLivePicture(false);
    view->close();
    host.reset();
    plat::web::ChromiumBrowser::closeShared();
}
BENCHMARK(BM_PageDrawnInAWindow)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

void BM_CastPicture(benchmark::State& state) {
    const bool live = state.range(0) != 0;
    auto view = loadedView(kAnimatedPage, 1280, 720);
    view->setShowsLivePicture(live);
    // The first picture after a change is a screenshot; frames drawn after it stand for the page.
    support::pagePicture(*view, 1.0);
    runUntil([] { return false; }, 1.0);
    const long screenshots = view->screenshotCount();
    for (auto _ : state) {
        if (support::pagePicture(*view, 1.0).width() != 1280) {
            state.SkipWithError("no picture");
            break;
        }
        state.PauseTiming();
        runUntil([] { return false; }, 0.05);  // the main loop takes the frames in between
        state.ResumeTiming();
    }
    state.counters["screenshots"] = double(view->screenshotCount() - screenshots);
    view->setShowsLivePicture(false);
    view->close();
}
BENCHMARK(BM_CastPicture)
    ->ArgName("live")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(40)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
