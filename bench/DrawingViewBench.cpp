// The drawing overlay with 500 strokes of 100 points at 1024x768 (width 15, round caps, red at
// 0.8): one redraw of the rectangle a finger move marks (antialiasing off while drawing), one full
// redraw after the finger lifts, and composing over a 1024x768 picture at scale 2. Next to them,
// rsvg-convert renders the same strokes from an SVG at 1x and 2x (each run includes starting the
// program, reading the file and writing its PNG, which the first three do not).
//
//
//   cmake --preset bench && cmake --build build/bench --target bench_DrawingViewBench
//   build/bench/bench/bench_DrawingViewBench

#include "app/photos/ZKDrawingView.h"
#include "bench/RunProgram.h"
#include "platform/foundation/DeviceInfo.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Touch.h"

#include <stdlib.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using plat::ui::Point;

constexpr int kStrokes = 500;
constexpr int kPoints = 100;
constexpr double kWidth = 1024;
constexpr double kHeight = 768;
constexpr double kStrokeWidth = 15;
constexpr double kAlpha = 0.8;

// Random walks inside the view, the same on every run.
std::vector<std::vector<Point>> makeStrokes() {
    std::mt19937 random(75);
    std::uniform_real_distribution<double> start(0, 1), step(-12, 12);
    std::vector<std::vector<Point>> strokes(kStrokes);
    for (auto& stroke : strokes) {
        Point p{start(random) * kWidth, start(random) * kHeight};
        for (int i = 0; i < kPoints; ++i) {
            p = {std::clamp(p.x + step(random), 0.0, kWidth), std::clamp(p.y + step(random), 0.0, kHeight)};
            stroke.push_back(p);
        }
    }
    return strokes;
}

const fs::path& benchFolder() {
    static const fs::path folder = [] {
        char name[] = "/tmp/lumora-drawing-bench-XXXXXX";
        fs::path made = mkdtemp(name);
        setenv("LUMORA_HOME", made.c_str(), 0);
        return made;
    }();
    return folder;
}

struct Overlay {
    std::shared_ptr<ZKDrawingView> view;
    plat::ui::Rect lastMove;  // what the last finger move marked
};

// The view with every stroke drawn through its touch handlers; the last finger stays down when asked.
Overlay makeOverlay(bool lastFingerDown) {
    benchFolder();
    plat::DeviceInfo::shared().pinIdiom(plat::UserInterfaceIdiom::pad);
    plat::DeviceInfo::shared().pinScreen({kWidth, kHeight}, 1);
    Overlay overlay{ZKDrawingView::create({0, 0, kWidth, kHeight}), {}};
    auto& view = *overlay.view;
    view.setStrokeColor(plat::Color::redColor());
    view.setStrokeWidth(kStrokeWidth);
    view.setStrokeAlpha(kAlpha);
    const auto strokes = makeStrokes();
    for (size_t s = 0; s < strokes.size(); ++s) {
        const auto& points = strokes[s];
        auto touch = std::make_shared<plat::ui::Touch>(std::weak_ptr<plat::ui::Window>(), points.front(), 1, 0);
        view.touchesBegan({touch}, {});
        for (size_t i = 1; i < points.size(); ++i) {
            touch->update(plat::ui::TouchPhase::Moved, points[i], 0);
            view.takeDirtyRects();
            view.touchesMoved({touch}, {});
        }
        overlay.lastMove = view.dirtyRects().empty() ? plat::ui::Rect() : view.dirtyRects().back();
        if (!lastFingerDown || s + 1 < strokes.size()) {
            view.touchesEnded({touch}, {});
        }
    }
    view.takeDirtyRects();
    return overlay;
}

// What the renderer does for one marked rectangle of the backing image.
void redraw(ZKDrawingView& view, plat::GraphicsContext& context, const plat::ui::Rect& rect) {
    context.saveGState();
    context.clipToRect(rect);
    context.clearRect(rect);
    view.drawRect(context, rect);
    context.restoreGState();
    context.flush();
}

void BM_DirtyRectangleRedraw(benchmark::State& state) {
    auto overlay = makeOverlay(true);
    plat::Image backing(static_cast<int>(kWidth), static_cast<int>(kHeight));
    plat::GraphicsContext context(backing);
    for (auto _ : state) {
        redraw(*overlay.view, context, overlay.lastMove);
    }
    state.counters["rect_w"] = overlay.lastMove.width();
    state.counters["rect_h"] = overlay.lastMove.height();
}
BENCHMARK(BM_DirtyRectangleRedraw)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FullRedraw(benchmark::State& state) {
    auto overlay = makeOverlay(false);
    plat::Image backing(static_cast<int>(kWidth), static_cast<int>(kHeight));
    plat::GraphicsContext context(backing);
    for (auto _ : state) {
        redraw(*overlay.view, context, overlay.view->bounds());
    }
}
BENCHMARK(BM_FullRedraw)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ComposeAtScale2(benchmark::State& state) {
    auto overlay = makeOverlay(false);
    plat::Image background(static_cast<int>(kWidth), static_cast<int>(kHeight));
    std::fill_n(background.mutablePixels(), background.width() * background.height(),
                plat::premultipliedPixel(255, 255, 255, 255));
    for (auto _ : state) {
        auto picture = overlay.view->renderWithBackgroundImage(background, 2);
        benchmark::DoNotOptimize(picture.pixels());
    }
}
BENCHMARK(BM_ComposeAtScale2)->Unit(benchmark::kMillisecond)->UseRealTime();

fs::path writeSvg() {
    const fs::path file = benchFolder() / "strokes.svg";
    std::ofstream out(file);
    out << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << kWidth << "\" height=\"" << kHeight << "\">\n";
    for (const auto& stroke : makeStrokes()) {
        out << "<polyline fill=\"none\" stroke=\"#ff0000\" stroke-opacity=\"" << kAlpha << "\" stroke-width=\""
            << kStrokeWidth << "\" stroke-linecap=\"round\" stroke-linejoin=\"round\" points=\"";
        for (const auto& p : stroke) {
            out << p.x << "," << p.y << " ";
        }
        out << "\"/>\n";
    }
    out << "</svg>\n";
    return file;
}

void BM_RsvgConvert(benchmark::State& state) {
    const auto svg = writeSvg();
    const auto png = benchFolder() / "strokes.png";
    const std::string zoom = std::to_string(state.range(0));
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        if (runProgram({"rsvg-convert", "-z", zoom, "-o", png.string(), svg.string()}) != 0) {
            state.SkipWithError("rsvg-convert failed (is librsvg2-bin installed?)");
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
}
BENCHMARK(BM_RsvgConvert)->Arg(1)->Arg(2)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
