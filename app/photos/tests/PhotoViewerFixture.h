/*
 * Builds a photo library on disk, opens the photo screen over it and reads back what the screen
 * sent and shows. Construction writes the JPEGs and selects a scripted receiver; open() then
 * presents the viewer, pick() hands it the album's assets the way the picker's delegate call does,
 * and settle() lets background loads finish and their results arrive. After that casts() and
 * castTimes() read the transmitter's record, while queuedTags() and pagesWithPictures() look into
 * the viewer. These last two and pick() dereference the viewer, so open() has to come first.
 */
#pragma once
// The photo screen as the main screen opens it: presented in a rotatable navigation controller in
// a window, on the manual clock, with the scripted transmitter standing for the selected receiver
// (it keeps every JPEG cast). The library holds an album "Trip" of 20 photos, each a gradient of
// its own hue, 1200 x 750; a pad of 1024 x 768 points on system "8.0" unless a test pins others.

#include "app/photos/ZKBlockOperation.h"
#include "app/photos/ZKPhotoViewerController.h"
#include "app/receivers/ZKDeviceController.h"
#include "app/receivers/ZKGenericDevice.h"
#include "app/shell/ZKAppDelegate.h"
#include "app/shell/ZKRotatableViewController.h"
#include "platform/core/ManualClock.h"
#include "platform/foundation/DeviceInfo.h"
#include "platform/foundation/Files.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/ImageDecoder.h"
#include "platform/graphics/JpegCodec.h"
#include "platform/media/PhotoLibrary.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/Create.h"
#include "platform/ui/Driver.h"
#include "platform/ui/Nib.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "tests/support/Subprocess.h"
#include "tests/support/TestHome.h"
#include "tests/support/app/ScriptedTransmitter.h"
#include "tests/support/app/SelectedReceiver.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// Construction stops short of any window, so a test can pin another device or write more photos
// before it calls open().
class PhotoViewerFixture : public ::testing::Test {
protected:
    static constexpr int kPhotoWidth = 1200;
    static constexpr int kPhotoHeight = 750;
    static constexpr int kAlbumSize = 20;

    PhotoViewerFixture() {
        pinDevice(plat::UserInterfaceIdiom::pad, {1024, 768}, 1);
        plat::DeviceInfo::shared().pinSystemVersion("8.0");
        root = home.path() / "Pictures";
        std::filesystem::create_directories(root);
        plat::media::PhotoLibrary::resetForTesting();
        ZKAppDelegate::create()->registerUserDefault();
        support::selectScriptedReceiver(*registry, transmitter);
        for (int i = 1; i <= kAlbumSize; ++i) {
            // Numbers run from 1 to 20, while the viewer's indexes start at 0. A fatal failure in
            // here makes gtest skip the test body.
            writePhoto(albumPhoto(i), i);
        }
    }
    ~PhotoViewerFixture() override {
        // A test that never called open() has no window. Otherwise the screen is detached first,
        // while the clock, the transmitter and the home directory still exist, since members are
        // destroyed only after this body.
        if (window) {
            window->setRootViewController(nullptr);
        }
        // Loads still running have to end before the shared objects they may use are reset below.
        settle();
        clock.advance(1);
        ZKDeviceController::resetForTesting();
        plat::media::PhotoLibrary::resetForTesting();
        plat::ui::Storyboard::resetForTesting();
        plat::ui::Nib::resetForTesting();
        plat::ui::ActionSheet::resetForTesting();
    }

    // Pins only the device: open() has its own default frame of 1024 x 768, so a test with another
    // screen size passes a matching frame too.
    static void pinDevice(plat::UserInterfaceIdiom idiom, plat::ScreenSize size, double scale) {
        plat::DeviceInfo::shared().pinIdiom(idiom);
        plat::DeviceInfo::shared().pinScreen(size, scale);
    }

    // The photo's pixels: a gradient whose hue follows the number, with a light square at the left.
    static plat::Image photoPixels(int number) {
        plat::Image image(kPhotoWidth, kPhotoHeight);
        uint32_t* pixels = image.mutablePixels();
        for (int y = 0; y < kPhotoHeight; ++y) {
            for (int x = 0; x < kPhotoWidth; ++x) {
                // The bounds are exclusive, so the square covers 101 to 299 both ways, 199 pixels
                // a side. Lying off centre, it tells left from right and top from bottom.
                const bool square = x > 100 && x < 300 && y > 100 && y < 300;
                // Red grows with x and blue with y: at x = 600, y = 375 both are 127. Green is
                // number * 12, 240 for photo 20; from 22 on it would wrap, as 264 becomes 8 in a
                // byte.
                pixels[size_t(y) * kPhotoWidth + size_t(x)] =
                    square ? plat::premultipliedPixel(240, 240, 240, 255)
                           : plat::premultipliedPixel(uint8_t(x * 255 / kPhotoWidth), uint8_t(number * 12),
                                                      uint8_t(y * 255 / kPhotoHeight), 255);
            }
        }
        return image;
    }
    std::filesystem::path albumPhoto(int number) const {
        char name[32];
        // Two digits with a leading zero keep name order equal to number order up to 99.
        std::snprintf(name, sizeof name, "photo-%02d.jpg", number);
        return root / "Trip" / name;
    }
    static void writeFile(const std::filesystem::path& file, const plat::Data& data) {
        std::filesystem::create_directories(file.parent_path());
        // A failed ASSERT returns from this helper alone; the caller runs on with the failure
        // recorded.
        ASSERT_TRUE(plat::files::writeFileAtomically(file, data));
    }
    // Each photo's bytes are the same in every test: encoded once per run.
    static const plat::Data& photoJPEG(int number) {
        // Shared by all tests in the process. A std::map keeps references to its elements valid
        // across later inserts, so the returned reference stays good.
        static std::map<int, plat::Data> encoded;
        auto found = encoded.find(number);
        if (found == encoded.end()) {
            auto data = plat::encodeJPEG(photoPixels(number), 0.9);
            // A failed encoding is stored as empty data and not tried again; writePhoto() turns it
            // into a test failure.
            found = encoded.emplace(number, data ? std::move(*data) : plat::Data()).first;
        }
        return found->second;
    }
    // The number chooses only the picture, not the place, so a test can fill other albums with the
    // same photos.
    void writePhoto(const std::filesystem::path& file, int number) {
        const plat::Data& data = photoJPEG(number);
        ASSERT_FALSE(data.empty());
        writeFile(file, data);
    }
    std::vector<plat::media::PhotoAsset> album(const std::string& name = "Trip") {
        std::vector<plat::media::PhotoAsset> assets;
        // The collection is made by hand, with the folder name in both fields; albumURL() uses the
        // same pair, so URL and assets belong to one album.
        const auto result = plat::media::PhotoLibrary::sharedPhotoLibrary().fetchAssetsInAssetCollection({name, name});
        for (const auto& asset : result.objects()) {
            assets.push_back(*asset);
        }
        return assets;
    }
    static plat::URL albumURL(const std::string& name = "Trip") {
        return plat::media::AssetCollection{name, name}.url();
    }

    // Presents the screen full screen in a rotatable navigation controller, as a tile opens it.
    std::shared_ptr<ZKPhotoViewerController> open(plat::Rect frame = {0, 0, 1024, 768}) {
        window = plat::ui::Window::create(frame);
        presenter = plat::ui::ViewController::create();
        window->setRootViewController(presenter);
        window->makeKeyAndVisible();
        // Work already due runs before the presentation starts; the full second after it lets the
        // presentation complete before the viewer is returned.
        clock.advance(0);
        viewer = plat::ui::create<ZKPhotoViewerController>();
        // The start picture is set before the viewer is presented, so it is there when the view
        // first loads.
        viewer->setStartImage(startImage());
        navigation = plat::ui::create<ZKRotatableViewController>();
        navigation->setViewControllers({viewer});
        presenter->presentViewController(navigation, false);
        clock.advance(1);
        return viewer;
    }
    static plat::Image startImage() {
        plat::Image image(64, 48);
        // One flat colour, unlike the gradients of the album, so the start picture can be told
        // from a loaded photo.
        std::fill_n(image.mutablePixels(), 64 * 48, plat::premultipliedPixel(200, 30, 30, 255));
        return image;
    }
    // Picks photo `index` of the album, as the picker reports it.
    void pick(long index, const std::string& name = "Trip", bool withURL = false) {
        // The index counts from 0 within album(name): with the photos in name order, pick(4) means
        // photo-05.jpg.
        viewer->RXImagePickerDidSelectAssets(album(name), index,
                                             withURL ? std::optional<plat::URL>(albumURL(name)) : std::nullopt);
    }
    // Lets every queued load finish and its picture land.
    void settle() {
        // Finished loads may leave work for the clock, and that work may queue further loads, so
        // waiting and advancing by 0 are repeated. Three rounds are the limit; a longer chain
        // needs another call.
        for (int round = 0; round < 3; ++round) {
            // A suspended queue starts nothing, so waiting for it could block forever; its loads
            // stay queued. The viewer is null if open() was never called.
            if (viewer && viewer->operationQueue() && !viewer->operationQueue()->isSuspended()) {
                viewer->operationQueue()->waitUntilAllOperationsAreFinished();
            }
            clock.advance(0);
        }
    }
    std::vector<plat::Data> casts() const {
        std::vector<plat::Data> sent;
        for (const auto& call : transmitter->calls("sendImageWithData")) {
            sent.push_back(call.data);
        }
        return sent;
    }
    std::vector<double> castTimes() const {
        std::vector<double> times;
        // Filters on the same call as casts(), so entry i here is the time of entry i there.
        for (const auto& call : transmitter->calls("sendImageWithData")) {
            times.push_back(call.time);
        }
        return times;
    }
    plat::Image decoded(const plat::Data& jpeg) const {
        auto image = plat::decodeImage(jpeg);
        // EXPECT, because ASSERT cannot be used in a function that returns a value. Undecodable
        // data gives a recorded failure and an empty image.
        EXPECT_TRUE(image);
        return image ? *image : plat::Image();
    }
    // The tags of the loads waiting on the screen's queue, in order.
    std::vector<int64_t> queuedTags() const {
        std::vector<int64_t> tags;
        for (const auto& operation : viewer->operationQueue()->operations()) {
            // Operations of other types are passed over, so the result can be shorter than the
            // queue.
            if (auto load = std::dynamic_pointer_cast<ZKBlockOperation>(operation)) {
                tags.push_back(load->tag());
            }
        }
        return tags;
    }
    // Pages whose view shows a picture.
    std::vector<uint64_t> pagesWithPictures() const {
        std::vector<uint64_t> pages;
        // Looks at pages 0 to 21, two more than the album has photos, so a picture on a page past
        // the last photo would show up too.
        for (uint64_t page = 0; page < kAlbumSize + 2; ++page) {
            if (auto view = viewer->sliderView()->pageView(page); view && view->image()) {
                pages.push_back(page);
            }
        }
        return pages;
    }

    // Members are built in this order and destroyed in reverse: the viewer and window go before
    // the clock, and the home directory goes last.
    TestHome home;
    plat::testing::ManualClock clock;
    plat::ui::testing::Driver driver;
    std::filesystem::path root;
    std::shared_ptr<ZKDeviceController> registry = ZKDeviceController::sharedDeviceController();
    std::shared_ptr<support::ScriptedTransmitter> transmitter = support::ScriptedTransmitter::create();
    std::shared_ptr<plat::ui::Window> window;
    std::shared_ptr<plat::ui::ViewController> presenter = plat::ui::ViewController::create();
    std::shared_ptr<ZKRotatableViewController> navigation;
    std::shared_ptr<ZKPhotoViewerController> viewer;
};
