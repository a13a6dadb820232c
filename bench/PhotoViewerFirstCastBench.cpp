// The photo screen from a pick to its first cast: a 12-megapixel JPEG (4000 x 3000) picked on a
// pad whose slider is 1024 x 768, loaded on the screen's queue at the slider's size, shown, taken
// as a picture and encoded for the receiver (a transmitter that only counts). Next to it, in the
// same run, two public tools fit the same file into 1024 x 768: vipsthumbnail and ImageMagick's
// convert (each run includes starting the program and writing its JPEG).
//
//   cmake --preset bench && cmake --build build/bench --target bench_PhotoViewerFirstCastBench
//   LUMORA_BUNDLE=resources build/bench/bench/bench_PhotoViewerFirstCastBench

#include "app/photos/ZKPhotoViewerController.h"
#include "app/receivers/ZKDeviceController.h"
#include "app/receivers/ZKGenericDevice.h"
#include "app/shell/ZKRotatableViewController.h"
#include "bench/RunProgram.h"
#include "platform/core/ManualClock.h"
#include "platform/foundation/DeviceInfo.h"
#include "platform/foundation/Files.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/JpegCodec.h"
#include "platform/media/PhotoLibrary.h"
#include "platform/ui/Create.h"
#include "platform/ui/Driver.h"
#include "platform/ui/Window.h"
#include "tests/support/app/ScriptedTransmitter.h"

#include <malloc.h>
#include <stdlib.h>

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

namespace {

namespace fs = std::filesystem;

// 4000 x 3000 has the same 4:3 shape as 1024 x 768, so a fitted picture fills the whole box
// without borders or cropping.
constexpr int kPhotoWidth = 4000;
constexpr int kPhotoHeight = 3000;

// The static initialiser runs once, on the first call, so all benchmarks in the process share one
// folder and one LUMORA_HOME.
const fs::path& benchHome() {
    static const fs::path folder = [] {
        // These ask malloc to serve blocks below 256 MiB from its heap and to keep up to 1 GiB
        // free at the top. The decoded photo alone takes 48 MB at four bytes per pixel, and
        // mapping and returning such blocks on every pick would add page faults to the timing.
        mallopt(M_MMAP_THRESHOLD, 256 << 20);
        mallopt(M_TRIM_THRESHOLD, 1 << 30);
        // mkdtemp writes the chosen name over the X's, so this must be a writable array and not a
        // pointer to a literal.
        char name[] = "/tmp/lumora-photo-viewer-bench-XXXXXX";
        fs::path made = mkdtemp(name);
        setenv("LUMORA_HOME", made.c_str(), 1);
        return made;
    }();
    return folder;
}

// A gradient photo with some detail, written once.
const fs::path& bigPhoto() {
    // Built on the first call and reused afterwards. The Album folder name must match the
    // collection that BM_PickToFirstCast fetches.
    static const fs::path file = [] {
        const fs::path path = benchHome() / "Pictures" / "Album" / "big.jpg";
        fs::create_directories(path.parent_path());
        plat::Image image(kPhotoWidth, kPhotoHeight);
        uint32_t* pixels = image.mutablePixels();
        for (int y = 0; y < kPhotoHeight; ++y) {
            for (int x = 0; x < kPhotoWidth; ++x) {
                // Blocks 7 pixels wide and 5 high get a value from 0 to 63, which keeps green
                // within 128 to 191. At x = 70, y = 10 it is 10 ^ 2 = 8, so green is 136.
                const uint8_t detail = uint8_t(((x / 7) ^ (y / 5)) & 0x3F);
                pixels[size_t(y) * kPhotoWidth + size_t(x)] = plat::premultipliedPixel(
                    uint8_t(x * 255 / kPhotoWidth), uint8_t(128 + detail), uint8_t(y * 255 / kPhotoHeight), 255);
            }
        }
        plat::files::writeFileAtomically(path, *plat::encodeJPEG(image, 0.9));
        return path;
    }();
    return file;
}

void BM_PickToFirstCast(benchmark::State& state) {
    // Called for its side effects: the home folder must be set and the photo on disk before the
    // photo library is reset and queried below.
    bigPhoto();
    plat::ui::testing::Driver driver;
    plat::DeviceInfo::shared().pinIdiom(plat::UserInterfaceIdiom::pad);
    plat::DeviceInfo::shared().pinScreen({1024, 768}, 1);
    plat::DeviceInfo::shared().pinSystemVersion("8.0");
    plat::media::PhotoLibrary::resetForTesting();
    auto transmitter = support::ScriptedTransmitter::create();
    auto registry = ZKDeviceController::sharedDeviceController();
    // The factory hands out this same captured transmitter each time, so the calls counted in the
    // loop are those of the object the registry was given.
    registry->registerScanner({"NoScanner", nullptr}, nullptr,
                              {"ScriptedTransmitter", [transmitter] { return transmitter; }},
                              ZKGenericDevice::kClassName);
    auto device = ZKGenericDevice::create();
    device->setIpAddress("127.0.0.1");
    // The device is made both the registry's selection and the transmitter's connected device, so
    // the two agree before the screen comes up.
    registry->setSelectedDevice(device);
    transmitter->setConnectedDevice(device);

    auto window = plat::ui::Window::create({0, 0, 1024, 768});
    auto presenter = plat::ui::ViewController::create();
    window->setRootViewController(presenter);
    window->makeKeyAndVisible();
    auto viewer = plat::ui::create<ZKPhotoViewerController>();
    auto navigation = plat::ui::create<ZKRotatableViewController>();
    navigation->setViewControllers({viewer});
    presenter->presentViewController(navigation, false);
    // Presenting the screen is setup: waiting for it here keeps its cost out of the first timed
    // pick.
    plat::testing::waitUntil([&] { return viewer->isAppeared(); });

    std::vector<plat::media::PhotoAsset> assets;
    // The home is a new folder and bigPhoto writes one file into Album, so the pick is made from
    // that photo.
    const auto album = plat::media::PhotoLibrary::sharedPhotoLibrary().fetchAssetsInAssetCollection({"Album", "Album"});
    for (const auto& asset : album.objects()) {
        assets.push_back(*asset);
    }
    for (auto _ : state) {
        // The transmitter's record of calls grows across iterations, so the wait compares with the
        // count before this pick. With 3 casts recorded, it ends at the fourth.
        const size_t before = transmitter->calls("sendImageWithData").size();
        viewer->RXImagePickerDidSelectAssets(assets, 0, std::nullopt);
        if (!plat::testing::waitUntil([&] { return transmitter->calls("sendImageWithData").size() > before; }, 60)) {
            state.SkipWithError("no cast");
            // Leaves the loop instead of returning, so the teardown below still runs after a
            // failed cast.
            break;
        }
    }
    // The screen is taken down first. The next wait has a condition that never holds, so it lasts
    // its full 0.2 and gives work still under way time to finish before the registry is reset.
    window->setRootViewController(nullptr);
    plat::testing::waitUntil([] { return false; }, 0.2);
    ZKDeviceController::resetForTesting();
}
// The photo is loaded on the screen's queue, so the main thread's CPU time would miss much of the
// work; wall time covers it.
BENCHMARK(BM_PickToFirstCast)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Vipsthumbnail(benchmark::State& state) {
    const std::string out = (benchHome() / "vips.jpg").string();
    for (auto _ : state) {
        // The size is a box to fit within, and the output file is overwritten on each iteration. A
        // nonzero exit status ends the benchmark with an error.
        if (runProgram({"vipsthumbnail", "-s", "1024x768", bigPhoto().string(), "-o", out}) != 0) {
            state.SkipWithError("vipsthumbnail failed");
            break;
        }
    }
}
// The work happens in a child process, whose CPU time is not part of this one's, so only wall time
// is meaningful.
BENCHMARK(BM_Vipsthumbnail)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ConvertResize(benchmark::State& state) {
    const std::string out = (benchHome() / "convert.jpg").string();
    for (auto _ : state) {
        // Without a modifier such as "!", -resize keeps the aspect ratio, which makes this the
        // same fit as the vipsthumbnail run.
        if (runProgram({"convert", bigPhoto().string(), "-resize", "1024x768", out}) != 0) {
            state.SkipWithError("convert failed");
            break;
        }
    }
}
BENCHMARK(BM_ConvertResize)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
