// The cloud-storage screen over a provider folder made by each test: the types it asks for, the
// menu and the picker pointing at its button on a pad, the imported copy opened in the viewer on
// the next main-queue turn, and what a cancel or a missing navigation controller leaves. The viewer
// is whole with its spinner at once; a picture that does not decode is said there and never cast.

#include "app/documents/ZKCloudStroageListViewController.h"
#include "app/documents/ZKLocalDocListViewController.h"
#include "app/documents/tests/DocumentScreensFixture.h"
#include "app/shell/ZKLumoraEntryStoryboards.h"
#include "platform/core/Clock.h"
#include "platform/foundation/Files.h"
#include "platform/graphics/JpegCodec.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/PopoverPresentationController.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "tests/support/ProviderFolder.h"
#include "tests/support/Subprocess.h"
#include "tests/support/app/ContrastCheck.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using plat::documents::DocumentMenuViewController;
using plat::documents::DocumentPickerViewController;

class CloudStorageScreen : public DocumentScreensFixture {
protected:
    CloudStorageScreen() {
        folder = providerfolder::make(home, {"a.pdf", "b.doc", "c.docx", "d.jpg", "e.ppt", "f.xls", "g.pptx"});
        ZKCloudStroageListViewController::registerStoryboard();
    }

    std::shared_ptr<ZKCloudStroageListViewController> openScreen() {
        return push<ZKCloudStroageListViewController>(ZKCloudStroageListViewController::kStoryboardIdentifier);
    }
    // Taps the button and picks the folder provider in the menu: the picker that comes.
    std::shared_ptr<DocumentPickerViewController> openPicker(ZKCloudStroageListViewController& screen) {
        driver.tap(screen.pickDocumentButton());
        clock.advance(0.5);
        menu = std::dynamic_pointer_cast<DocumentMenuViewController>(screen.presentedViewController());
        EXPECT_NE(menu, nullptr);
        EXPECT_TRUE(driver.tapAlertAction("provider"));
        clock.advance(1);  // the menu closes, then the picker comes
        return std::dynamic_pointer_cast<DocumentPickerViewController>(screen.presentedViewController());
    }

    fs::path folder;
    std::shared_ptr<DocumentMenuViewController> menu;
};

}  // namespace

TEST_F(CloudStorageScreen, OnAPadTheMenuAndPickerPointAtTheButtonAndOfferTheOldOfficeKindsAndImages) {
    auto screen = openScreen();
    EXPECT_EQ(screen->navigationItem().title(), "Cloud Storage");
    EXPECT_TRUE(screen->rightItems().empty());
    EXPECT_TRUE(screen->navigationItem().rightBarButtonItems().empty());
    EXPECT_EQ(screen->UTIs(), providerfolder::kPickerTypes);

    auto picker = openPicker(*screen);
    ASSERT_NE(picker, nullptr);
    const auto buttonFrame = screen->pickDocumentButton()->frame();
    for (plat::ui::ViewController* presented :
         {static_cast<plat::ui::ViewController*>(menu.get()), static_cast<plat::ui::ViewController*>(picker.get())}) {
        EXPECT_EQ(presented->modalPresentationStyle(), plat::ui::ModalPresentationStyle::Popover);
        EXPECT_EQ(presented->popoverPresentationController()->sourceView(), screen->view());
        EXPECT_EQ(presented->popoverPresentationController()->sourceRect(), buttonFrame);
    }
    EXPECT_EQ(picker->documentPickerMode(), plat::documents::DocumentPickerMode::Import);
    EXPECT_EQ(picker->offeredDocuments(), (std::vector<std::string>{"b.doc", "d.jpg", "e.ppt", "f.xls"}));
}

// What a person sees: the screen on the app's white with its button and title readable, and the
// picker's list starting below its bar, its first document drawn there in readable text.
TEST_F(CloudStorageScreen, TheScreenAndThePickersFirstRowCanBeRead) {
    auto screen = openScreen();
    clock.advance(1);
    const auto onScreen = support::measureContrast(*window->rootViewController()->view(), window->lastRender());
    EXPECT_EQ(support::unreadable(onScreen), "");
    EXPECT_TRUE(std::ranges::any_of(onScreen, [](const auto& found) {
        return found.what == "button 'Pick a Document'" && found.drawn && found.ratio >= 3;
    })) << "no readable button";
    const auto screenBar =
        navigation->navigationBar()->convertRectToView(navigation->navigationBar()->bounds(), nullptr);
    const auto button =
        screen->pickDocumentButton()->convertRectToView(screen->pickDocumentButton()->bounds(), nullptr);
    EXPECT_GE(button.y(), screenBar.maxY());
    const auto text = support::measureFrame(
        "text", screen->textView()->convertRectToView(screen->textView()->bounds(), nullptr), window->lastRender());
    EXPECT_EQ(support::unreadable({text}), "");
    const plat::Point ground =
        screen->view()->convertPointToView({10, screen->view()->bounds().height() - 10}, nullptr);
    EXPECT_EQ(window->lastRender().pixel(int(ground.x), int(ground.y)) & 0xFFFFFF, 0xFFFFFFu) << "not the white ground";

    auto picker = openPicker(*screen);
    ASSERT_NE(picker, nullptr);
    clock.advance(1);
    const auto table = std::dynamic_pointer_cast<plat::ui::TableView>(picker->topViewController()->view());
    ASSERT_NE(table, nullptr);
    const auto bar = picker->navigationBar()->convertRectToView(picker->navigationBar()->bounds(), nullptr);
    const auto firstRow = table->convertRectToView(table->rectForRowAtIndexPath({0, 0}), nullptr);
    EXPECT_GE(firstRow.y(), bar.maxY());
    const auto inPicker = support::measureContrast(*picker->view(), window->lastRender());
    EXPECT_EQ(support::unreadable(inPicker), "");
    EXPECT_TRUE(std::ranges::any_of(inPicker, [&](const auto& found) {
        return found.what == "label 'b.doc'" && found.drawn && found.frame.y() >= bar.maxY();
    })) << "the first document is not shown below the bar";
}

TEST_F(CloudStorageScreen, APickPushesTheViewerOnTheImportedCopyOnTheNextMainQueueTurn) {
    auto screen = openScreen();
    auto picker = openPicker(*screen);
    ASSERT_NE(picker, nullptr);
    ASSERT_TRUE(picker->pickDocumentNamed("b.doc"));
    clock.advance(1);
    EXPECT_EQ(screen->presentedViewController(), nullptr);
    auto viewer = std::dynamic_pointer_cast<ZKDocumentViewController>(navigation->topViewController());
    ASSERT_NE(viewer, nullptr);
    ASSERT_TRUE(viewer->docURL());
    const auto copy = viewer->docURL()->path();
    EXPECT_NE(copy, (folder / "b.doc").string());
    EXPECT_EQ(fs::path(copy).filename(), "b.doc");
    EXPECT_EQ(support::runProcess({"cmp", copy, (folder / "b.doc").string()}).exitCode, 0);
    EXPECT_FALSE(viewer->showLogoutButton());

    // The delegate call itself only posts the push.
    navigation->popViewControllerAnimated(false);
    clock.advance(1);
    screen->documentPickerDidPickDocumentAtURL(*picker, plat::URL::fileURLWithPath(copy));
    EXPECT_EQ(navigation->topViewController(), screen);
    clock.advance(0);
    EXPECT_NE(std::dynamic_pointer_cast<ZKDocumentViewController>(navigation->topViewController()), nullptr);
}

TEST_F(CloudStorageScreen, ACancelLeavesTheScreenAsItWasAndWithoutNavigationNothingIsPushed) {
    auto screen = openScreen();
    driver.tap(screen->pickDocumentButton());
    clock.advance(0.5);
    EXPECT_TRUE(driver.tapAlertAction("Cancel"));
    clock.advance(1);
    auto picker = openPicker(*screen);
    ASSERT_NE(picker, nullptr);
    picker->cancel();
    clock.advance(1);
    EXPECT_EQ(screen->presentedViewController(), nullptr);
    EXPECT_EQ(navigation->viewControllers().size(), 2u);
    EXPECT_EQ(navigation->topViewController(), screen);

    auto alone = std::dynamic_pointer_cast<ZKCloudStroageListViewController>(
        plat::ui::Storyboard::storyboardWithName(ZKCloudStroageListViewController::kStoryboardIdentifier)
            ->instantiateInitialViewController());
    window->setRootViewController(alone);
    clock.advance(1);
    picker = openPicker(*alone);
    ASSERT_NE(picker, nullptr);
    ASSERT_TRUE(picker->pickDocumentNamed("e.ppt"));
    clock.advance(1);
    EXPECT_EQ(alone->presentedViewController(), nullptr);
    EXPECT_EQ(alone->navigationController(), nullptr);
    EXPECT_EQ(driver.topController(), alone);
}

// The main screen's storyboard opens both document screens by their identifiers.
TEST_F(CloudStorageScreen, TheMainStoryboardKnowsBothDocumentScreens) {
    ZKLumoraEntryStoryboards::registerStoryboards();
    auto entry = plat::ui::Storyboard::storyboardWithName(ZKLumoraEntryStoryboards::kPadStoryboard);
    EXPECT_NE(std::dynamic_pointer_cast<ZKLocalDocListViewController>(
                  entry->instantiateViewControllerWithIdentifier("localDocListViewController")),
              nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<ZKCloudStroageListViewController>(
                  entry->instantiateViewControllerWithIdentifier("cloudStorageViewController")),
              nullptr);
}

// 0.2 s after the viewer is pushed (the picker has closed) it stands whole over the screen it was pushed on: white
// where the "Pick a Document" button was (not the button, not black), and the loading display's spinner, white on its
// dark box, in the middle.
TEST_F(CloudStorageScreen, TheViewerIsWholeWithItsSpinnerAFifthOfASecondAfterThePick) {
    auto screen = openScreen();
    const auto button =
        screen->pickDocumentButton()->convertRectToView(screen->pickDocumentButton()->bounds(), nullptr);
    auto picker = openPicker(*screen);
    ASSERT_NE(picker, nullptr);
    ASSERT_TRUE(picker->pickDocumentNamed("b.doc"));
    // The picker closes first (a transition), then the viewer is pushed.
    const double picked = plat::Clock::now();
    while (!std::dynamic_pointer_cast<ZKDocumentViewController>(navigation->topViewController()) &&
           plat::Clock::now() - picked < 1) {
        clock.advance(0.01);
    }
    ASSERT_NE(std::dynamic_pointer_cast<ZKDocumentViewController>(navigation->topViewController()), nullptr);
    clock.advance(0.2);
    const auto hud = plat::ui::ProgressHUD::HUDForView(navigation->view());
    ASSERT_NE(hud, nullptr);
    EXPECT_EQ(hud->labelText(), "Loading...");

    const auto& shown = window->lastRender();
    EXPECT_EQ(shown.pixel(int(button.midX()), int(button.midY())) & 0xFFFFFF, 0xFFFFFFu) << "not the viewer's white";
    // The spinner's turn lies above the label, in the middle of the window.
    int light = 0;
    int dark = 0;
    for (int y = 330; y < 400; ++y) {
        for (int x = 487; x < 537; ++x) {
            const uint32_t pixel = shown.pixel(x, y);
            const int green = int((pixel >> 8) & 0xff);
            light += green > 200;
            dark += green < 60;
        }
    }
    EXPECT_GT(light, 20) << "no spinner";
    EXPECT_GT(dark, 200) << "no box under it";
}

// A JPEG cut after its header, picked in Cloud Storage: the viewer says, readably, that it cannot
// be shown, takes the loading display away and casts nothing, picked once and again.
TEST_F(CloudStorageScreen, ABrokenPictureIsSaidInTheViewerAndNeverCast) {
    plat::Image picture(64, 48);
    std::fill_n(picture.mutablePixels(), 64 * 48, plat::premultipliedPixel(200, 30, 30, 255));
    auto jpeg = plat::encodeJPEG(picture, 0.9);
    ASSERT_TRUE(jpeg);
    jpeg->resize(jpeg->size() / 2);
    ASSERT_TRUE(plat::files::writeFileAtomically(folder / "d.jpg", *jpeg));
    auto screen = openScreen();
    for (int pick = 0; pick < 2; ++pick) {
        SCOPED_TRACE(pick);
        auto picker = openPicker(*screen);
        ASSERT_NE(picker, nullptr);
        ASSERT_TRUE(picker->pickDocumentNamed("d.jpg"));
        clock.advance(3);
        auto viewer = std::dynamic_pointer_cast<ZKDocumentViewController>(navigation->topViewController());
        ASSERT_NE(viewer, nullptr);
        EXPECT_TRUE(support::showsReadableLabel(
            *window->rootViewController()->view(), window->lastRender(),
            "\"d.jpg\" cannot be shown: the file is damaged or is not what its name says."));
        EXPECT_FALSE(plat::ui::ProgressHUD::HUDForView(navigation->view()));
        EXPECT_TRUE(std::ranges::none_of(web->loads(), [](const std::string& url) { return url.ends_with("d.jpg"); }));
        EXPECT_TRUE(transmitter->calls("sendImageWithData").empty());
        navigation->popViewControllerAnimated(true);
        clock.advance(1);
    }
}
