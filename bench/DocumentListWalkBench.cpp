// How long the document list holds the main thread when it loads over a Documents folder of
// 10,000 files in 1,000 folders (the walk, the regular-file test and the sorting into kinds), the
// bare walk on the same tree, and `find <tree> -type f` on the same tree in the same run.

#include "app/documents/ZKLocalDocListViewController.h"
#include "bench/RunProgram.h"
#include "platform/foundation/DirectoryEnumerator.h"
#include "platform/foundation/Paths.h"
#include "platform/ui/Create.h"
#include "tests/support/TestHome.h"

#include <benchmark/benchmark.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace {

namespace fs = std::filesystem;

constexpr int kTopFolders = 100;
constexpr int kSubFolders = 9;  // per top folder: 1,000 folders in all
constexpr int kFilesPerFolder = 10;

// The tree, made once in a private home whose Documents folder it is.
const fs::path& documentsTree() {
    static TestHome home;
    static const fs::path tree = [] {
        const auto documents = plat::paths::documents();
        const std::array<const char*, 10> extensions = {"pdf", "docx", "xls", "pptx", "txt",
                                                        "jpg", "key",  "ppt", "doc",  "numbers"};
        auto fill = [&](const fs::path& folder) {
            fs::create_directories(folder);
            for (int i = 0; i < kFilesPerFolder; ++i) {
                std::ofstream(folder / ("file" + std::to_string(i) + "." + extensions[static_cast<size_t>(i)])) << "x";
            }
        };
        for (int top = 0; top < kTopFolders; ++top) {
            const auto folder = documents / ("folder" + std::to_string(top));
            fill(folder);
            for (int sub = 0; sub < kSubFolders; ++sub) {
                fill(folder / ("sub" + std::to_string(sub)));
            }
        }
        return documents;
    }();
    return tree;
}

void ListScreenLoad(benchmark::State& state) {
    documentsTree();
    size_t listed = 0;
    for (auto _ : state) {
        auto list = plat::ui::create<ZKLocalDocListViewController>();
        list->view();  // loads the view: the walk runs in viewDidLoad
        listed = list->pdfArray().size() + list->wordArray().size() + list->excelArray().size() +
                 list->pptArray().size() + list->numbersArray().size() + list->keynotesArray().size();
    }
    state.counters["listed"] = static_cast<double>(listed);
}
BENCHMARK(ListScreenLoad)->Unit(benchmark::kMillisecond)->UseRealTime();

void BareWalk(benchmark::State& state) {
    const auto& tree = documentsTree();
    size_t files = 0;
    for (auto _ : state) {
        files = 0;
        plat::DirectoryEnumerator walk(
            tree, plat::DirectoryEnumerationSkipsHiddenFiles | plat::DirectoryEnumerationSkipsPackageDescendants);
        while (auto entry = walk.nextObject()) {
            files += plat::isRegularFile(*entry) == true ? 1 : 0;
        }
    }
    state.counters["files"] = static_cast<double>(files);
}
BENCHMARK(BareWalk)->Unit(benchmark::kMillisecond)->UseRealTime();

void FindTypeF(benchmark::State& state) {
    const auto& tree = documentsTree();
    for (auto _ : state) {
        if (runProgram({"find", tree.string(), "-type", "f"}) != 0) {
            state.SkipWithError("find failed");
            return;
        }
    }
}
BENCHMARK(FindTypeF)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
