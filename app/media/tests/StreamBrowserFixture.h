#pragma once
// The sending web browser's tests: their own app home, the manual clock, a window with a root
// screen, and the scripted transmitter standing for the selected receiver. open() presents the
// browser in a navigation controller as the main screen does.

#include "app/media/ZKStreamViewControllerBase.h"
#include "app/receivers/ZKDeviceController.h"
#include "app/receivers/ZKGenericDevice.h"
#include "app/shell/ZKAppDelegate.h"
#include "platform/core/Clock.h"
#include "platform/core/ManualClock.h"
#include "platform/foundation/DeviceInfo.h"
#include "platform/graphics/ImageDecoder.h"
#include "platform/ui/Create.h"
#include "platform/ui/Driver.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Nib.h"
#include "platform/ui/Window.h"
#include "platform/web/ChromiumWebView.h"
#include "tests/support/TestHome.h"
#include "tests/support/app/ScriptedTransmitter.h"
#include "tests/support/app/SelectedReceiver.h"
#include "tests/support/peers/FakeProjector.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

inline plat::Image streamTestPicture(int width, int height, uint8_t red, uint8_t green, uint8_t blue) {
    plat::Image image(width, height);
    std::fill_n(image.mutablePixels(), width * height, plat::premultipliedPixel(red, green, blue, 255));
    return image;
}

class StreamBrowserFixture : public ::testing::Test {
protected:
    StreamBrowserFixture() {
        useScreen(plat::UserInterfaceIdiom::pad, 1024, 768, 1);
        ZKAppDelegate::create()->registerUserDefault();
        support::selectScriptedReceiver(*registry, transmitter);
    }
    ~StreamBrowserFixture() override {
        window->setRootViewController(nullptr);
        clock.advance(1);
        ZKDeviceController::resetForTesting();
        plat::ui::Nib::resetForTesting();
    }
    // Pins the device and puts a window of the screen's size up.
    void useScreen(plat::UserInterfaceIdiom idiom, double width, double height, double scale) {
        plat::DeviceInfo::shared().pinIdiom(idiom);
        plat::DeviceInfo::shared().pinScreen({width, height}, scale);
        if (window) {
            window->setRootViewController(nullptr);
        }
        window = plat::ui::Window::create({0, 0, width, height});
        window->setRootViewController(root);
        window->makeKeyAndVisible();
        clock.advance(0);
    }
    std::shared_ptr<ZKStreamViewControllerBase> open(int kind, const std::string& url) {
        screen = plat::ui::create<ZKStreamViewControllerBase>();
        screen->setWebViewType(kind);
        screen->setDocURL(plat::URL::parse(url));
        screen->setEnableHTTPStreaming(true);
        screen->setStartImage(streamTestPicture(1024, 768, 0, 0, 255));
        navigation = plat::ui::NavigationController::create(screen);
        firstCast = casts();
        root->presentViewController(navigation, false);
        clock.advance(0);
        startTime = plat::Clock::now();
        return screen;
    }
    void close() {
        root->dismissViewControllerAnimated(false);
        clock.advance(0);
    }
    // Times of the casts since the screen opened, the start image included.
    std::vector<double> castTimes() const {
        std::vector<double> times;
        const auto calls = transmitter->calls("sendImageWithData");
        for (size_t i = firstCast; i < calls.size(); ++i) {
            times.push_back(calls[i].time - startTime);
        }
        return times;
    }
    size_t casts() const { return transmitter->calls("sendImageWithData").size(); }
    plat::Image lastCast() const {
        auto decoded = plat::decodeImage(transmitter->calls("sendImageWithData").back().data);
        EXPECT_TRUE(decoded);
        return decoded ? *decoded : plat::Image();
    }
    // Ticks the cast timer until the condition holds: a tick asks the page for its picture without
    // waiting, and a later one sends it.
    bool tickUntil(const std::function<bool()>& condition) {
        const auto page = std::dynamic_pointer_cast<plat::web::ChromiumWebView>(screen->webview());
        return page && plat::testing::waitUntil(
                           [&] {
                               if (!condition() && !page->pictureOnItsWay()) {
                                   clock.advance(1.0);
                               }
                               return condition();
                           },
                           30);
    }
    // The newest picture the projector got once it `shows` what a test waits for (a page may
    // reach it after older pictures), ticking the cast timer meanwhile; empty when none does.
    plat::Image waitForProjectedPicture(const support::FakeProjector& projector,
                                        const std::function<bool(const plat::Image&)>& shows) {
        constexpr uint32_t kPictureTag = 2;
        plat::Image picture;
        tickUntil([&] {
            const auto frames = projector.framesWithTag(kPictureTag);
            const auto decoded = frames.empty() ? std::nullopt : plat::decodeImage(frames.back().payload);
            if (decoded && shows(*decoded)) {
                picture = *decoded;
                return true;
            }
            return false;
        });
        return picture;
    }
    static bool isColour(const plat::Image& image, int x, int y, int red, int green, int blue, int tolerance = 8) {
        const uint32_t pixel = image.pixel(x, y);
        return std::abs(int((pixel >> 16) & 0xff) - red) <= tolerance &&
               std::abs(int((pixel >> 8) & 0xff) - green) <= tolerance &&
               std::abs(int(pixel & 0xff) - blue) <= tolerance;
    }
    static void expectColour(const plat::Image& image, int x, int y, int red, int green, int blue, int tolerance = 8) {
        const uint32_t pixel = image.pixel(x, y);
        EXPECT_NEAR(int((pixel >> 16) & 0xff), red, tolerance) << x << "," << y;
        EXPECT_NEAR(int((pixel >> 8) & 0xff), green, tolerance) << x << "," << y;
        EXPECT_NEAR(int(pixel & 0xff), blue, tolerance) << x << "," << y;
    }

    TestHome home;
    plat::testing::ManualClock clock;
    plat::ui::testing::Driver driver;
    std::shared_ptr<ZKDeviceController> registry = ZKDeviceController::sharedDeviceController();
    std::shared_ptr<support::ScriptedTransmitter> transmitter = support::ScriptedTransmitter::create();
    std::shared_ptr<plat::ui::ViewController> root = plat::ui::ViewController::create();
    std::shared_ptr<plat::ui::Window> window;
    std::shared_ptr<plat::ui::NavigationController> navigation;
    std::shared_ptr<ZKStreamViewControllerBase> screen;
    double startTime = 0;
    size_t firstCast = 0;
};
