// The cloud-storage screen over a provider folder made by each test: the types it asks for, the
// menu and the picker pointing at its button on a pad, the imported copy opened in the viewer on
// the next main-queue turn, and what a cancel or a missing navigation controller leaves.

#include "app/documents/ZKCloudStroageListViewController.h"
#include "app/documents/ZKLocalDocListViewController.h"
#include "app/documents/tests/DocumentScreensFixture.h"
#include "app/shell/ZKLumoraEntryStoryboards.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/PopoverPresentationController.h"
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
