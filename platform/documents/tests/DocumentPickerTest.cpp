/*
 * Drives the document menu and picker through a small screen that acts as delegate of both, once
 * as on a pad and once as on a phone. The screen presents the menu, then the picker that the menu
 * hands over, and keeps what the callbacks report for the tests to check. The fixture's manual
 * clock moves presentations and callbacks forward, so each tap is followed by an advance before
 * its result is read. Each test pins the device idiom before it shows the screen, because the
 * expected presentation styles differ between the two.
 */
#include "platform/core/RunLoop.h"
#include "platform/documents/DocumentMenuViewController.h"
#include "platform/foundation/DeviceInfo.h"
#include "platform/foundation/Value.h"
#include "platform/ui/Create.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/PopoverPresentationController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Window.h"
#include "platform/ui/tests/UiFixture.h"
#include "tests/support/ProviderFolder.h"
#include "tests/support/Subprocess.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

using namespace plat::documents;
namespace fs = std::filesystem;
using plat::ui::ModalPresentationStyle;
using plat::ui::Rect;

using providerfolder::kPickerTypes;

// The cloud-storage screen's part: presents the menu and then the picker, both anchored on the
// button, and records what comes back.
class PickingScreen : public plat::ui::ViewController, public DocumentMenuDelegate, public DocumentPickerDelegate {
public:
    void pickDocument() {
        auto menu = DocumentMenuViewController::create(kPickerTypes, DocumentPickerMode::Import);
        // shared_from_this() needs the screen to be owned by a shared_ptr already, which is why
        // the fixture makes it with ui::create().
        menu->setDelegate(std::static_pointer_cast<PickingScreen>(shared_from_this()));
        anchor(*menu);
        presentViewController(menu, true);
    }
    // Takes over once a provider is chosen in the menu. The delegate and the anchor are set before
    // presenting, and the picker is kept so that a test can still question it after it has closed.
    void documentMenuDidPickDocumentPicker(DocumentMenuViewController&,
                                           std::shared_ptr<DocumentPickerViewController> documentPicker) override {
        documentPicker->setDelegate(std::static_pointer_cast<PickingScreen>(shared_from_this()));
        anchor(*documentPicker);
        picker = documentPicker;
        presentViewController(documentPicker, true);
    }
    void documentPickerDidPickDocumentAtURL(DocumentPickerViewController&, const plat::URL& url) override {
        picked.push_back(url);
        // Recorded inside the callback, since the thread it arrives on cannot be told afterwards.
        onMain = plat::RunLoop::isMainThread();
    }
    void documentPickerWasCancelled(DocumentPickerViewController&) override { ++cancelled; }

    Rect buttonFrame{400, 300, 120, 44};
    std::shared_ptr<DocumentPickerViewController> picker;
    std::vector<plat::URL> picked;
    int cancelled = 0;
    bool onMain = false;

private:
    // The anchor is set whatever the idiom; only the pad test expects popovers and checks the
    // rectangle.
    void anchor(plat::ui::ViewController& presented) {
        presented.popoverPresentationController()->setSourceView(view());
        presented.popoverPresentationController()->setSourceRect(buttonFrame);
    }
};

class DocumentPickerTest : public UiFixture {
protected:
    void SetUp() override { folder = providerfolder::make(home); }
    // Lets work that is due within the next second run before the fixture goes away.
    void TearDown() override { clock.advance(1); }
    std::shared_ptr<PickingScreen> showScreen() {
        auto screen = plat::ui::create<PickingScreen>();
        window = plat::ui::Window::create(Rect(0, 0, 1024, 768));
        window->setRootViewController(screen);
        window->makeKeyAndVisible();
        // Advancing by 0 runs what is already due without moving the time.
        clock.advance(0);
        return screen;
    }

    fs::path folder;
    std::shared_ptr<plat::ui::Window> window;
};

TEST_F(DocumentPickerTest, OnAPadMenuAndPickerPointAtTheButtonAndAPickArrivesAsAnInboxCopy) {
    plat::DeviceInfo::shared().pinIdiom(plat::UserInterfaceIdiom::pad);
    auto screen = showScreen();
    screen->pickDocument();
    clock.advance(0.5);
    auto menu = std::dynamic_pointer_cast<DocumentMenuViewController>(screen->presentedViewController());
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->modalPresentationStyle(), ModalPresentationStyle::Popover);
    EXPECT_EQ(menu->popoverPresentationController()->sourceView(), screen->view());
    EXPECT_EQ(menu->popoverPresentationController()->sourceRect(), screen->buttonFrame);
    ASSERT_EQ(menu->actions().size(), 2u);  // the provider and Cancel

    EXPECT_TRUE(driver.tapAlertAction("provider"));
    clock.advance(1);  // the menu closes, then the picker comes
    ASSERT_NE(screen->picker, nullptr);
    EXPECT_EQ(screen->presentedViewController(), screen->picker);
    EXPECT_EQ(screen->picker->modalPresentationStyle(), ModalPresentationStyle::Popover);
    EXPECT_EQ(screen->picker->popoverPresentationController()->sourceRect(), screen->buttonFrame);
    EXPECT_EQ(screen->picker->offeredDocuments(), (std::vector<std::string>{"b.doc", "d.ppt", "e.png"}));

    auto table = std::dynamic_pointer_cast<plat::ui::TableView>(screen->picker->topViewController()->view());
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->numberOfRowsInSection(0), 3);
    // Rows follow the offered order b.doc, d.ppt, e.png, so row 1 is d.ppt.
    driver.tapRow(table, plat::ui::IndexPath::forRow(1, 0));
    clock.advance(0.5);
    ASSERT_EQ(screen->picked.size(), 1u);
    EXPECT_TRUE(screen->onMain);
    EXPECT_EQ(screen->presentedViewController(), nullptr);
    // The pick must be a copy that lies under an Inbox folder and keeps its name. cmp exits with 0
    // only when both files hold the same bytes.
    const auto copy = screen->picked[0].path();
    EXPECT_NE(copy.find("/Inbox-"), std::string::npos);
    EXPECT_EQ(fs::path(copy).filename(), "d.ppt");
    EXPECT_EQ(support::runProcess({"cmp", copy, (folder / "d.ppt").string()}).exitCode, 0);
    // These calls name a file directly instead of tapping a row, so they show that the picker
    // itself refuses what it did not list.
    EXPECT_FALSE(screen->picker->pickDocumentNamed("f.doc"));  // a link out is never offered
    EXPECT_FALSE(screen->picker->pickDocumentNamed("a.pdf"));
}

TEST_F(DocumentPickerTest, CancellingTheMenuOrThePickerReportsNoDocument) {
    plat::DeviceInfo::shared().pinIdiom(plat::UserInterfaceIdiom::phone);
    auto screen = showScreen();  // a phone: a sheet, then a full screen
    screen->pickDocument();
    clock.advance(0.5);
    auto menu = std::dynamic_pointer_cast<DocumentMenuViewController>(screen->presentedViewController());
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->modalPresentationStyle(), ModalPresentationStyle::OverFullScreen);
    EXPECT_TRUE(driver.tapAlertAction("Cancel"));
    clock.advance(0.5);
    EXPECT_EQ(screen->presentedViewController(), nullptr);
    // Cancelling in the menu ends the flow before the delegate is handed a picker.
    EXPECT_EQ(screen->picker, nullptr);

    screen->pickDocument();
    clock.advance(0.5);
    EXPECT_TRUE(driver.tapAlertAction("provider"));
    clock.advance(1);  // the menu closes, then the picker comes
    ASSERT_NE(screen->picker, nullptr);
    EXPECT_EQ(screen->picker->modalPresentationStyle(), ModalPresentationStyle::FullScreen);
    driver.tapNavigationItem(screen->picker,
                             screen->picker->topViewController()->navigationItem().rightBarButtonItem());
    clock.advance(0.5);
    EXPECT_EQ(screen->presentedViewController(), nullptr);
    // Only the picker's cancel reaches this counter. The earlier cancel in the menu must not add
    // to it, so a total of 1 covers both steps.
    EXPECT_EQ(screen->cancelled, 1);
    EXPECT_TRUE(screen->picked.empty());
}

}  // namespace
