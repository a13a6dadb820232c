// Cutting a 30-slide presentation into slide pictures through the real web view: the time from
// the cut's start to the first slide's callback, the whole cut and the time per slide, once with
// the conversion to PDF included (a new app home) and once with the converted pages reused; next
// to `pdftoppm -png -r 96` drawing every page of the same PDF in the same run.

#include "app/photos/ZKPowerpointCutter.h"
#include "bench/RunProgram.h"
#include "bench/SlideDeck.h"
#include "platform/core/RunLoop.h"
#include "platform/documents/OfficeConverter.h"
#include "platform/documents/PageStack.h"
#include "platform/ui/View.h"

#include <stdlib.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kSlides = 30;
constexpr float kWidth = 1024;

const fs::path& folder() {
    static const fs::path made = fs::temp_directory_path() / ("lumora-cut-bench-" + std::to_string(getpid()));
    return made;
}

const fs::path& deck() {
    static const fs::path made = [] {
        plat::documents::PageStack::install();
        return makeSlideDeck(folder(), kSlides);
    }();
    return made;
}

void useHome(const fs::path& home) {
    fs::create_directories(home);
    setenv("LUMORA_HOME", home.c_str(), 1);
}

struct CutTimes {
    double firstSlide = 0;
    double total = 0;
    int slides = 0;
};

// One cut into a new folder, waiting on the main run loop for the last slide.
bool cutOnce(const fs::path& into, CutTimes* times) {
    auto host = plat::ui::View::create(plat::Rect(0, 0, 1024, 768));
    auto cutter = ZKPowerpointCutter::create();
    cutter->setImageScale(1);
    bool failed = false;
    cutter->setFailureBlock([&](const plat::Error&) { failed = true; });
    const auto start = Clock::now();
    int slides = 0;
    auto progress = [&](const std::string&, const std::string&, uint32_t, uint32_t) {
        if (++slides == 1) {
            times->firstSlide = std::chrono::duration<double>(Clock::now() - start).count();
        }
    };
    if (!cutter->cutFile(deck().string(), into.string(), true, kWidth, host, progress)) {
        return false;
    }
    while (slides < kSlides && !failed) {
        plat::RunLoop::main().runFor(0.01);
    }
    times->total = std::chrono::duration<double>(Clock::now() - start).count();
    times->slides = slides;
    return !failed;
}

// Times the cuts, each into the folder `into` gives for the run (made outside the timing), and
// reports the mean times.
template <typename Into>
void timeCuts(benchmark::State& state, Into into) {
    CutTimes sum;
    int run = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const fs::path slides = into(run++);
        state.ResumeTiming();
        CutTimes times;
        if (!cutOnce(slides, &times) || times.slides != kSlides) {
            state.SkipWithError("the cut failed");
            return;
        }
        sum.firstSlide += times.firstSlide;
        sum.total += times.total;
    }
    state.counters["first_slide_s"] = sum.firstSlide / run;
    state.counters["total_s"] = sum.total / run;
    state.counters["per_slide_ms"] = 1000 * (sum.total - sum.firstSlide) / run / (kSlides - 1);
}

// A new home each time: LibreOffice converts, the pages are drawn and stacked, then cut.
void BM_CutWithConversion(benchmark::State& state) {
    timeCuts(state, [](int run) {
        const fs::path home = folder() / ("new-" + std::to_string(run));
        useHome(home);
        return home / "slides";
    });
}
BENCHMARK(BM_CutWithConversion)->Iterations(2)->Unit(benchmark::kSecond)->UseRealTime();

// The same home: the converted and stacked pages are reused; only the web view's work is left.
void BM_CutReusingPages(benchmark::State& state) {
    useHome(folder() / "warm");
    CutTimes warmUp;
    cutOnce(folder() / "warm" / "first", &warmUp);
    timeCuts(state, [](int run) { return folder() / "warm" / ("cut-" + std::to_string(run)); });
}
BENCHMARK(BM_CutReusingPages)->Iterations(3)->Unit(benchmark::kSecond)->UseRealTime();

// pdftoppm drawing every page of the converted PDF at 96 dpi; time per page.
void BM_PdftoppmPerPage(benchmark::State& state) {
    useHome(folder() / "warm");
    plat::Error error;
    auto pdf = plat::documents::OfficeConverter::shared().convertNow(deck(), &error);
    if (!pdf) {
        state.SkipWithError("no PDF");
        return;
    }
    const fs::path out = folder() / "pdftoppm";
    for (auto _ : state) {
        const auto start = Clock::now();
        runProgram({"pdftoppm", "-r", "96", "-png", pdf->string(), out.string()});
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count() / kSlides);
    }
}
BENCHMARK(BM_PdftoppmPerPage)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
