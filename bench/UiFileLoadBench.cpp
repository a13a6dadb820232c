// Time to load one UI file of 2,000 panels (40 groups of 49, under a root panel; each panel with a
// name, position, size, tag, colour and a linear layout rule) into a widget tree: as JSON, as stored
// ".uib" and as ".uib" with a compressed body. Each iteration loads the file, then drops the tree.
//
// --write-layout=DIR writes DIR/panels.json and stops; the twins panels.uib and panels.z.uib are
// made from it by tests/data/studio/make_uib.py. LUMORA_UI_BENCH_DIR names the folder that holds
// the three when timing. bench/ui_load_vs_jq.sh does all of it and times jq on the same JSON.

#include "bench/HeadlessDirector.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/studio/GUIReader.h"
#include "engine/ui/Widget.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

namespace {

constexpr int kGroups = 40;
constexpr int kPanelsPerGroup = 49;

std::string uiBenchPanel(const std::string& name, int index, const std::string& children) {
    const std::string x = std::to_string(index % 20 * 24);
    const std::string y = std::to_string(index / 20 * 16);
    return R"({"classname": "Panel", "options": {"name": ")" + name + R"(", "x": )" + x + R"(, "y": )" + y +
           R"(, "width": 20, "height": 12, "tag": )" + std::to_string(index) +
           R"(, "colorR": 200, "colorG": 100, "colorB": 50, "touchAble": false,
              "layoutParameter": {"type": 1, "gravity": 2, "marginLeft": 1, "marginTop": 2}},
              "children": [)" +
           children + "]}";
}

std::string uiBenchLayout() {
    std::string groups;
    for (int g = 0; g < kGroups; ++g) {
        std::string panels;
        for (int p = 0; p < kPanelsPerGroup; ++p) {
            panels += (p > 0 ? ",\n" : "") + uiBenchPanel("panel" + std::to_string(g * kPanelsPerGroup + p), p, "");
        }
        groups += (g > 0 ? ",\n" : "") + uiBenchPanel("group" + std::to_string(g), g, panels);
    }
    return R"({"version": "1.6.0.0", "designWidth": 1280, "designHeight": 720, "textures": [],
              "widgetTree": )" +
           uiBenchPanel("root", 0, groups) + "}";
}

std::string uiBenchDir() {
    const char* dir = std::getenv("LUMORA_UI_BENCH_DIR");
    return dir != nullptr ? dir : "";
}

void loadUiFile(benchmark::State& state, const char* name, bool binary) {
    bench::HeadlessDirector stage(1280, 720);
    const std::string path = uiBenchDir() + "/" + name;
    lumostudio::GUIReader* reader = lumostudio::GUIReader::getInstance();
    int widgets = 0;
    for (auto _ : state) {
        lumo2d::AutoreleasePool pool("ui-bench");
        lumo2d::ui::Widget* root =
            binary ? reader->widgetFromBinaryFile(path.c_str()) : reader->widgetFromJsonFile(path.c_str());
        if (root == nullptr) {
            state.SkipWithError(("cannot load " + path).c_str());
            break;
        }
        widgets = static_cast<int>(root->getChildrenCount());
        benchmark::DoNotOptimize(root);
    }
    state.counters["groups"] = widgets;
}

}  // namespace

BENCHMARK_CAPTURE(loadUiFile, json, "panels.json", false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(loadUiFile, stored_uib, "panels.uib", true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(loadUiFile, compressed_uib, "panels.z.uib", true)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    const char* option = "--write-layout=";
    if (argc > 1 && std::strncmp(argv[1], option, std::strlen(option)) == 0) {
        std::ofstream out(std::string(argv[1] + std::strlen(option)) + "/panels.json");
        out << uiBenchLayout();
        return out ? 0 : 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
