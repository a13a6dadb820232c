#pragma once
// A photo library made at test time under the test's own home: albums of JPEGs from our encoder,
// a movie from ffmpeg, a JPEG without EXIF in the root, and an empty folder. A window on a phone
// presents the picker under test; everything runs on the manual clock.

#include "app/photos/RXImagePickerControllerDelegate.h"
#include "platform/core/ManualClock.h"
#include "platform/foundation/DeviceInfo.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/JpegCodec.h"
#include "platform/media/PhotoLibrary.h"
#include "platform/ui/Driver.h"
#include "platform/ui/Nib.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "tests/support/Subprocess.h"
#include "tests/support/TestHome.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// What the picker told its delegate, and whether it had already begun to close by then.
class RecordingPickerDelegate : public RXImagePickerControllerDelegate {
public:
    struct Selection {
        std::vector<std::string> identifiers;
        long index = -1;
        std::optional<std::string> url;
        bool stillShowing = false;
    };
    void RXImagePickerDidSelectAssets(const std::vector<plat::media::PhotoAsset>& assets, long index,
                                      const std::optional<plat::URL>& assetsGroupURL) override {
        Selection selection{{}, index, {}, picker && picker->isAppeared()};
        for (const auto& asset : assets) {
            selection.identifiers.push_back(asset.localIdentifier);
        }
        if (assetsGroupURL) {
            selection.url = assetsGroupURL->absoluteString();
        }
        selections.push_back(selection);
    }
    void RXImagePickerDidCancel() override {
        ++cancels;
        cancelWhileShowing = picker && picker->isAppeared();
    }

    std::shared_ptr<plat::ui::ViewController> picker;
    std::vector<Selection> selections;
    int cancels = 0;
    bool cancelWhileShowing = false;
};

class PhotoPickerFixture : public ::testing::Test {
protected:
    PhotoPickerFixture() {
        plat::DeviceInfo::shared().pinIdiom(plat::UserInterfaceIdiom::phone);
        plat::DeviceInfo::shared().pinScreen({320, 480}, 2);
        root = home.path() / "Pictures";
        std::filesystem::create_directories(root);
        plat::media::PhotoLibrary::resetForTesting();
    }
    ~PhotoPickerFixture() override {
        clock.advance(5);
        plat::media::PhotoLibrary::resetForTesting();
        plat::ui::Storyboard::resetForTesting();
        plat::ui::Nib::resetForTesting();
    }

    // A small JPEG of its own colour, so that thumbnails differ.
    void writePhoto(const std::filesystem::path& file, int shade = 0) {
        std::filesystem::create_directories(file.parent_path());
        plat::Image image(32, 24);
        for (int i = 0; i < 32 * 24; ++i) {
            image.mutablePixels()[i] = plat::premultipliedPixel(static_cast<uint8_t>(shade * 13), 90, 200, 255);
        }
        auto data = plat::encodeJPEG(image, 0.8);
        ASSERT_TRUE(data);
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(data->data()), static_cast<std::streamsize>(data->size()));
    }
    // "name-01.jpg" … in folder.
    void writeAlbum(const std::string& folder, int count) {
        for (int i = 1; i <= count; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "photo-%02d.jpg", i);
            writePhoto(root / folder / name, i);
        }
    }
    static void run(const std::vector<std::string>& argv) {
        auto result = support::runProcess(argv);
        ASSERT_EQ(result.exitCode, 0) << argv.front() << ": " << result.err;
    }
    void writeMovie(const std::filesystem::path& file) {
        std::filesystem::create_directories(file.parent_path());
        run({"ffmpeg", "-v", "error", "-f", "lavfi", "-i", "testsrc=size=64x48:rate=10", "-t", "1", file.string()});
    }

    // Puts a window on screen and presents the picker in it, full screen.
    void present(const std::shared_ptr<plat::ui::ViewController>& picker) {
        window = plat::ui::Window::create({0, 0, 320, 480});
        window->setRootViewController(presenter);
        window->makeKeyAndVisible();
        clock.advance(0);
        delegate->picker = picker;
        presenter->presentViewController(picker, false);
        clock.advance(1);
    }

    TestHome home;
    plat::testing::ManualClock clock;
    plat::ui::testing::Driver driver;
    std::filesystem::path root;
    std::shared_ptr<plat::ui::Window> window;
    std::shared_ptr<plat::ui::ViewController> presenter = plat::ui::ViewController::create();
    std::shared_ptr<RecordingPickerDelegate> delegate = std::make_shared<RecordingPickerDelegate>();
};
