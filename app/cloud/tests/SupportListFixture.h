/*
 * Prepares what the support-list tests share: a receiver at firmware "20000", a loader bound to
 * it, and helpers that turn rows, opened addresses and cache paths into values easy to compare.
 */
#pragma once
// A private home on the manual clock with a mock cloud, a receiver of a given firmware version
// and a loader for it; small pictures and list entries to serve.

#include "app/cloud/ZKLumoraSupportListJsonDownloader.h"
#include "app/receivers/ZKPrototypeDevice.h"
#include "platform/core/ManualClock.h"
#include "platform/foundation/Paths.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/PngCodec.h"
#include "platform/ui/Application.h"
#include "tests/support/TestHome.h"
#include "tests/support/peers/MockCloud.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

// All pixels have one opaque colour, so pictures made here differ by their size alone.
inline plat::Image solidImage(int width, int height) {
    plat::Image image(width, height);
    auto* pixels = image.mutablePixels();
    for (int i = 0; i < width * height; ++i) {
        pixels[i] = plat::premultipliedPixel(200, 40, 10, 255);
    }
    return image;
}

inline std::string pngText(int width, int height) {
    auto png = plat::encodePNG(solidImage(width, height)).value();
    return std::string(png.begin(), png.end());
}

class SupportListFixture : public ::testing::Test {
protected:
    SupportListFixture() {
        plat::ui::Application::resetForTesting();
        // The opener reports success without opening anything, so a test can follow a link and
        // then read the address from the application's record.
        plat::ui::Application::shared().setURLOpener([](const plat::URL&) { return true; });
        device->setIpAddress("127.0.0.1");
        device->setSrcvers("20000");
    }
    // The application is shared by the whole process, so it is reset after a test as well as
    // before it.
    ~SupportListFixture() override { plat::ui::Application::resetForTesting(); }

    std::vector<std::string> names(const std::string& listName) const {
        std::vector<std::string> found;
        // A list without a row entry makes at() throw, whereas an entry without a name shows as
        // "?".
        for (const auto& [path, entry] : loader->supportListRowObjects().at(listName)) {
            found.push_back(entry->appName().value_or("?"));
        }
        return found;
    }
    std::vector<std::string> openedURLs() const {
        std::vector<std::string> found;
        for (const auto& url : plat::ui::Application::shared().openedURLs()) {
            found.push_back(url.absoluteString());
        }
        return found;
    }
    std::filesystem::path cached(const std::string& fileName) const {
        return plat::paths::applicationSupport() / fileName;
    }

    TestHome home;
    plat::testing::ManualClock clock;
    support::MockCloud cloud;
    // The loader is created from the device, so the device has to be declared before it.
    std::shared_ptr<ZKPrototypeDevice> device = ZKPrototypeDevice::create();
    std::shared_ptr<ZKLumoraSupportListJsonDownloader> loader = ZKLumoraSupportListJsonDownloader::create(device, {});
};
