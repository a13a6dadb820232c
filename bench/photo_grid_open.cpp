// Time from opening the photo grid on an album of camera-size JPEGs (LUMORA_BENCH_PHOTOS, linked
// in as the album "Bench" of a private library) until every visible cell shows its thumbnail,
// with an empty thumbnail cache each time. The visible files are written to
// LUMORA_BENCH_VISIBLE, one path a line, so that other tools can be timed on the same files.

#include "app/photos/AAPLAssetGridViewController.h"
#include "app/photos/AAPLGridViewCell.h"
#include "app/photos/RXImagePickerStoryboard.h"
#include "platform/core/RunLoop.h"
#include "platform/foundation/DeviceInfo.h"
#include "platform/foundation/Paths.h"
#include "platform/media/PhotoLibrary.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/Window.h"
#include "tests/support/TestHome.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace {

namespace fs = std::filesystem;

// True once each visible cell has a thumbnail. The cast is unchecked, so the collection passed in
// may hold only AAPLGridViewCell cells.
bool allThumbnailsShown(plat::ui::CollectionView& collection) {
    auto cells = collection.visibleCells();
    for (const auto& cell : cells) {
        if (!std::static_pointer_cast<AAPLGridViewCell>(cell)->thumbnailImage()) {
            return false;
        }
    }
    // No visible cells counts as not ready; otherwise the timed loop could end before the grid has
    // laid out a single cell.
    return !cells.empty();
}

void OpenGridUntilVisibleThumbnailsAreSet(benchmark::State& state) {
    const char* folder = std::getenv("LUMORA_BENCH_PHOTOS");
    if (!folder || !fs::is_directory(folder)) {
        state.SkipWithError("LUMORA_BENCH_PHOTOS names no folder of JPEGs");
        return;
    }
    TestHome home;
    // A fixed screen, matching the 320 x 480 window below, keeps the timed work from depending on
    // the machine's own display.
    plat::DeviceInfo::shared().pinScreen({320, 480}, 2);
    auto album = home.path() / "Pictures" / "Bench";
    fs::create_directories(album);
    for (const auto& entry : fs::directory_iterator(folder)) {
        // The link target is made absolute because a relative one would be resolved against the
        // album folder, not the working directory.
        fs::create_symlink(fs::absolute(entry.path()), album / entry.path().filename());
    }
    auto& library = plat::media::PhotoLibrary::sharedPhotoLibrary();
    // Runs after the links are in place, so that the scan can find them.
    library.rescan();
    registerRXImagePickerStoryboard();
    auto storyboard = plat::ui::Storyboard::storyboardWithName(kRXImagePickerStoryboardName);
    auto window = plat::ui::Window::create({0, 0, 320, 480});
    window->makeKeyAndVisible();
    size_t visible = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Removed on every pass with the clock stopped, so that no pass reads thumbnails left on
        // disk by the one before.
        fs::remove_all(plat::paths::caches() / "thumbnails");
        auto navigation =
            std::static_pointer_cast<plat::ui::NavigationController>(storyboard->instantiateInitialViewController());
        window->setRootViewController(navigation);
        // Work queued by installing the new root runs here, untimed, so that it is not counted as
        // part of opening the grid.
        plat::RunLoop::main().runReady();
        auto grid = std::static_pointer_cast<AAPLAssetGridViewController>(
            storyboard->instantiateViewControllerWithIdentifier("AAPLAssetGridViewController"));
        auto collections = library.fetchAlbums();
        // The clock covers the asset fetch, the push and the wait for thumbnails; building the
        // controllers and fetching the albums stay outside it.
        state.ResumeTiming();

        grid->setAssetsFetchResults(library.fetchAssetsInAssetCollection(*collections.objectAtIndex(0)));
        grid->setAssetCollection(*collections.objectAtIndex(0));
        navigation->pushViewController(grid, false);
        auto& loop = plat::RunLoop::main();
        // Drives the main loop by hand: run what is ready, then wait briefly only if nothing more
        // is queued. The sole way out is a thumbnail in every visible cell, so the folder has to
        // hold images that can be decoded.
        while (!allThumbnailsShown(*grid->collectionView())) {
            loop.runReady();
            if (!loop.hasReady()) {
                loop.waitForWork(0.01);
            }
        }

        state.PauseTiming();
        visible = grid->collectionView()->visibleCells().size();
        // Opening the stream truncates the file, so after the run it lists the cells of the last
        // pass only.
        if (const char* list = std::getenv("LUMORA_BENCH_VISIBLE")) {
            std::ofstream out(list);
            auto results = grid->assetsFetchResults();
            for (const auto& path : grid->collectionView()->indexPathsForVisibleItems()) {
                // Each asset path is a link in the private album; reading the link gives back the
                // file in the source folder, which outlives the test home.
                out << fs::read_symlink(results.objectAtIndex(path.item())->path).string() << "\n";
            }
        }
        // Takes the grid off the window and runs what that queues while the clock is stopped, so
        // that the next pass does not pay for it.
        window->setRootViewController(nullptr);
        plat::RunLoop::main().runReady();
        state.ResumeTiming();
    }
    state.counters["visible"] = static_cast<double>(visible);
    plat::media::PhotoLibrary::resetForTesting();
}
// Real time is used because time spent waiting for work would not show up as CPU time of this
// thread.
BENCHMARK(OpenGridUntilVisibleThumbnailsAreSet)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

}  // namespace
