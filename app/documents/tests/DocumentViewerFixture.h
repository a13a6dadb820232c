#pragma once
// The document viewer in a window on the manual clock, pushed as the document lists push it, with
// the scripted transmitter standing for the selected receiver (it keeps every JPEG cast) and the
// scripted web unless a test resets `web`; a pad of 1024 x 768 points.

#include "app/documents/ZKDocumentViewController.h"
#include "app/receivers/ZKDeviceController.h"
#include "app/shell/ZKAppDelegate.h"
#include "platform/core/ManualClock.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/DeviceInfo.h"
#include "platform/graphics/ImageDecoder.h"
#include "platform/ui/Create.h"
#include "platform/ui/Driver.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Nib.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/Window.h"
#include "platform/web/FakeWeb.h"
#include "tests/support/PdfFixture.h"
#include "tests/support/TestBundle.h"
#include "tests/support/TestHome.h"
#include "tests/support/app/ScriptedTransmitter.h"
#include "tests/support/app/SelectedReceiver.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// Red, green and blue of an ARGB32 pixel.
inline std::array<int, 3> documentViewerRgb(uint32_t pixel) {
    return {int((pixel >> 16) & 0xff), int((pixel >> 8) & 0xff), int(pixel & 0xff)};
}

class DocumentViewerFixture : public ::testing::Test {
protected:
    DocumentViewerFixture() {
        bundle.addFile("Info.plist", R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict><key>CFBundleDisplayName</key><string>Lumora</string></dict></plist>
)");
        plat::Bundle::resetForTesting();
        plat::DeviceInfo::shared().pinIdiom(plat::UserInterfaceIdiom::pad);
        plat::DeviceInfo::shared().pinScreen({1024, 768}, 1);
        ZKAppDelegate::create()->registerUserDefault();
        ZKDocumentViewController::registerStoryboard();
        ZKDocumentViewController::resetDragFlagForTesting();
        support::selectScriptedReceiver(*registry, transmitter);
        window->setRootViewController(navigation);
        window->makeKeyAndVisible();
        clock.advance(0);
    }
    ~DocumentViewerFixture() override {
        window->setRootViewController(nullptr);
        clock.advance(1);
        ZKDeviceController::resetForTesting();
        plat::ui::Storyboard::resetForTesting();
        plat::ui::Nib::resetForTesting();
        ZKDocumentViewController::resetDragFlagForTesting();
    }

    // Pushes the viewer on `url` as the document lists do.
    std::shared_ptr<ZKDocumentViewController> open(const std::string& url) {
        auto screen = std::dynamic_pointer_cast<ZKDocumentViewController>(
            plat::ui::Storyboard::storyboardWithName(ZKDocumentViewController::kStoryboardName)
                ->instantiateInitialViewController());
        EXPECT_TRUE(screen);
        screen->setDocURL(plat::URL::parse(url));
        screen->setShowLogoutButton(false);
        navigation->pushViewController(screen, true);
        clock.advance(1);
        return screen;
    }
    std::shared_ptr<ZKDocumentViewController> openPdf(const std::string& name,
                                                      const std::vector<pdffixture::Page>& pages) {
        const auto file = home.path() / name;
        pdffixture::writePdf(file, pages);
        return open("file://" + file.string());
    }
    size_t casts() const { return transmitter->calls("sendImageWithData").size(); }
    // The colour at a point of the last picture cast; the centre by default.
    std::array<int, 3> lastCastCentre(std::optional<std::pair<int, int>> at = {}) const {
        const auto sent = transmitter->calls("sendImageWithData");
        if (sent.empty()) {
            ADD_FAILURE() << "nothing cast";
            return {};
        }
        const auto image = plat::decodeImage(sent.back().data);
        if (!image) {
            ADD_FAILURE() << "the cast is no picture";
            return {};
        }
        const auto [x, y] = at.value_or(std::pair{image->width() / 2, image->height() / 2});
        return documentViewerRgb(image->pixels()[y * image->width() + x]);
    }
    // JPEG keeps a colour within a few steps, a little more beside a stroke's edge.
    ::testing::AssertionResult castCentreIs(std::array<int, 3> expected,
                                            std::optional<std::pair<int, int>> at = {}) const {
        const auto centre = lastCastCentre(at);
        for (size_t i = 0; i < 3; ++i) {
            if (std::abs(centre[i] - expected[i]) > 12) {
                return ::testing::AssertionFailure() << "centre " << centre[0] << "," << centre[1] << "," << centre[2];
            }
        }
        return ::testing::AssertionSuccess();
    }
    std::vector<std::string> hudLabels(const std::shared_ptr<plat::ui::View>& view) const {
        std::vector<std::string> labels;
        for (const auto& hud : driver.huds(view)) {
            labels.push_back(hud->labelText());
        }
        return labels;
    }

    TestHome home;
    TestBundle bundle{home.path() / "bundle"};
    plat::testing::ManualClock clock;
    plat::ui::testing::Driver driver;
    std::optional<plat::web::FakeWeb> web{std::in_place};  // reset for the real web view
    std::shared_ptr<ZKDeviceController> registry = ZKDeviceController::sharedDeviceController();
    std::shared_ptr<support::ScriptedTransmitter> transmitter = support::ScriptedTransmitter::create();
    std::shared_ptr<plat::ui::Window> window = plat::ui::Window::create({0, 0, 1024, 768});
    std::shared_ptr<plat::ui::NavigationController> navigation =
        plat::ui::NavigationController::create(plat::ui::ViewController::create());
};
