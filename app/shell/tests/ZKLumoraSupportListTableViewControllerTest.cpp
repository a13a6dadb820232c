// The support-list screen from its storyboard, in a window on the manual clock, with the scripted
// transmitter recording each key and when it came; its cells, its taps, and the table base's demo overlay
// and orientation rule.

#include "app/shell/ZKLumoraSupportListTableViewController.h"

#include "app/cloud/ZKLumoraSupportListObject.h"
#include "app/receivers/ZKDeviceController.h"
#include "app/receivers/ZKGenericDevice.h"
#include "platform/core/Clock.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/ManualClock.h"
#include "platform/foundation/DeviceInfo.h"
#include "platform/ui/Create.h"
#include "platform/ui/Driver.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Nib.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/Window.h"
#include "tests/support/TestHome.h"
#include "tests/support/app/ScriptedTransmitter.h"
#include "tests/support/peers/MockCloud.h"

#include <gtest/gtest.h>

#include <cmath>
#include <thread>

namespace {

using plat::testing::waitUntil;
using plat::ui::IndexPath;

// One key sent and the seconds since the list was opened. The comparison is exact, times included,
// so the times must be rounded before they are stored here.
struct Key {
    int64_t key;
    double time;
    bool operator==(const Key&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Key& key) {
    return out << key.key << "@" << key.time;
}
using Keys = std::vector<Key>;

// One opaque colour throughout; the tests tell such pictures apart by their size alone.
plat::Image solidImage(int width, int height) {
    plat::Image image(width, height);
    for (int i = 0; i < width * height; ++i) {
        image.mutablePixels()[i] = plat::premultipliedPixel(10, 120, 200, 255);
    }
    return image;
}

class SupportListScreenTest : public ::testing::Test {
protected:
    // The storyboards must be registered before open() asks for one, and the window must be
    // visible before its root can present the list.
    SupportListScreenTest() {
        ZKLumoraSupportListTableViewController::registerStoryboards();
        device->setIpAddress("127.0.0.1");
        registry->setSelectedDevice(device);
        window = plat::ui::Window::create({0, 0, 768, 1024});
        window->setRootViewController(root);
        window->makeKeyAndVisible();
        clock.advance(0);
    }
    ~SupportListScreenTest() override {
        // Lets delayed work such as the key 0.7 s after leaving run out while the fixture's
        // members still exist; they are destroyed only after this body.
        clock.advance(5);
        ZKDeviceController::resetForTesting();
        plat::ui::Storyboard::resetForTesting();
        plat::ui::Nib::resetForTesting();
    }

    void useRecordingTransmitter() {
        // The factory holds its own reference to the transmitter and returns that same object each
        // time, so whatever the app sends ends up in the record the test reads.
        registry->registerScanner({"NoScanner", nullptr}, nullptr,
                                  {"ScriptedTransmitter", [t = transmitter] { return t; }},
                                  ZKGenericDevice::kClassName);
    }
    // Opens the list as the main screen does, and answers the list screen.
    std::shared_ptr<ZKLumoraSupportListTableViewController> open(
        const std::string& type, ZKLumoraSupportListTableViewController::RowMap rows = {}) {
        // The storyboard is chosen by the current idiom, so a test that wants a certain one pins
        // the idiom before calling this.
        auto storyboard =
            plat::ui::Storyboard::storyboardWithName(ZKLumoraSupportListTableViewController::storyboardName());
        navigation =
            std::dynamic_pointer_cast<plat::ui::NavigationController>(storyboard->instantiateInitialViewController());
        auto list = std::dynamic_pointer_cast<ZKLumoraSupportListTableViewController>(navigation->topViewController());
        // Type, host and rows are set before presenting, because the first key goes out as soon as
        // the screen appears and depends on the type.
        list->setSupportListType(type);
        list->setRemoteHost(device);
        list->setRowObjects(std::move(rows));
        // Taken immediately before presenting, so that a key sent on appearing counts as time 0.
        start = plat::Clock::now();
        root->presentViewController(navigation, true);
        return list;
    }
    // The keys sent so far, their times counted from the opening.
    Keys keys() const {
        Keys found;
        for (const auto& call : transmitter->calls("sendKey")) {
            // Rounded to milliseconds because sums such as 1.5 + 0.69 + 0.01 need not be exactly
            // 2.2 in floating point.
            found.push_back({std::stoll(call.detail), std::round((call.time - start) * 1000) / 1000});
        }
        return found;
    }

    TestHome home;
    // Declared ahead of the driver, registry and window: members are destroyed in reverse order,
    // so the manual clock outlives the ones that may still use it.
    plat::testing::ManualClock clock;
    plat::ui::testing::Driver driver;
    std::shared_ptr<ZKDeviceController> registry = ZKDeviceController::sharedDeviceController();
    std::shared_ptr<ZKGenericDevice> device = ZKGenericDevice::create();
    std::shared_ptr<support::ScriptedTransmitter> transmitter = support::ScriptedTransmitter::create();
    std::shared_ptr<plat::ui::ViewController> root = plat::ui::ViewController::create();
    std::shared_ptr<plat::ui::Window> window;
    std::shared_ptr<plat::ui::NavigationController> navigation;
    double start = 0;
};

// Keys on appearing, 0.5 s later, on leaving and 0.7 s after that; the screen can be left only
// from 1.5 s on, and closes after the last key.
TEST_F(SupportListScreenTest, KeysAndTheLockedFirstSecondAndAHalf) {
    struct Case {
        std::string type;
        bool transmitter;
        Keys keys;
    };
    // The back item is tapped at 1.5 s, so the leaving key has that time and the last one 1.5 +
    // 0.7 = 2.2. An unknown type sends only the last key; without a transmitter nothing is sent,
    // yet the screen must still close.
    const std::vector<Case> cases = {
        {"DLNA", true, {{103, 0}, {104, 0.5}, {105, 1.5}, {100, 2.2}}},
        {"LumoAir", true, {{109, 0}, {110, 0.5}, {111, 1.5}, {100, 2.2}}},
        {"Other", true, {{100, 2.2}}},
        {"DLNA", false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type + (c.transmitter ? "" : " without a transmitter"));
        // A fresh registry for every case. The transmitter registered by an earlier case would
        // otherwise still be there in the last one, which must have none.
        ZKDeviceController::resetForTesting();
        registry = ZKDeviceController::sharedDeviceController();
        registry->setSelectedDevice(device);
        if (c.transmitter) {
            useRecordingTransmitter();
        }
        // The transmitter is shared by all cases and its record is never cleared, so the keys of
        // earlier cases are counted here and cut off below.
        const size_t before = transmitter->calls("sendKey").size();
        auto list = open(c.type);
        clock.advance(0);
        EXPECT_FALSE(list->backBarButton()->isEnabled());
        EXPECT_FALSE(list->tableView()->isUserInteractionEnabled());

        // Stops 0.1 s before the lock ends; tapping the disabled item must report false and start
        // nothing.
        clock.advance(1.4);
        EXPECT_FALSE(list->backBarButton()->tap()) << "the back item is still off";
        clock.advance(0.1);
        EXPECT_TRUE(list->backBarButton()->isEnabled());
        EXPECT_TRUE(list->tableView()->isUserInteractionEnabled());

        driver.tapNavigationItem(navigation, list->backBarButton());
        // Now at 2.19 s, just before the last key: the list must still be up.
        clock.advance(0.69);
        EXPECT_EQ(root->presentedViewController(), navigation);
        // Reaches 2.2 s, when the last key goes out and the closing starts; the further second
        // covers the closing animation.
        clock.advance(0.01);
        clock.advance(1);
        EXPECT_EQ(root->presentedViewController(), nullptr);
        Keys sent = keys();
        // Drops the earlier cases' keys, whose times, counted from the new start, mean nothing.
        sent.erase(sent.begin(), sent.begin() + long(before));
        EXPECT_EQ(sent, c.keys);
    }
}

TEST_F(SupportListScreenTest, CellsShowTheEntriesAndATapUploadsTheGuideThenOpensTheStore) {
    // Stands in for the receiver's web server, which takes the guide picture as an upload.
    support::MockCloud receiver;
    receiver.script("/cgi-bin/upload.cgi", 200, "OK", "text/html");
    auto queue = std::make_shared<plat::OperationQueue>();
    plat::Value a;
    a["package_name"] = "Player A";
    a["version"] = "1.2";
    a["store_link"] = "https://store.example/a";
    plat::Value b;
    // Has no version, no guide picture and a link of another scheme, so its row differs from the
    // first in each point the second tap depends on.
    b["package_name"] = "Player B";
    b["store_link"] = "itms-apps://itunes.apple.com/app/id2";
    ZKLumoraSupportListTableViewController::RowMap rows = {
        {IndexPath::forRow(0, 0), ZKLumoraSupportListObject::createWithJSONArrayDic(a, queue, {})},
        {IndexPath::forRow(1, 0), ZKLumoraSupportListObject::createWithJSONArrayDic(b, queue, {})},
    };
    // Only the first row gets a guide picture, so only that row has something to upload.
    rows[IndexPath::forRow(0, 0)]->setGuideImage(solidImage(8, 8));
    auto list = open("DLNA", rows);
    list->setReceiverWebPort(receiver.port());
    // The table ignores touches for the first 1.5 s, so the taps below would be lost without this.
    clock.advance(1.5);

    auto table = list->tableView();
    ASSERT_EQ(table->numberOfRowsInSection(0), 2);
    auto cell = table->cellForRowAtIndexPath(IndexPath::forRow(0, 0));
    ASSERT_TRUE(cell);
    EXPECT_EQ(std::dynamic_pointer_cast<plat::ui::Label>(cell->viewWithTag(100))->text(), "Player A");
    EXPECT_EQ(std::dynamic_pointer_cast<plat::ui::Label>(cell->viewWithTag(101))->text(), "1.2");
    // Kept for the later check, which looks at this very view: the icon must be put into the cell
    // already made, not only into a new one.
    auto icon = std::dynamic_pointer_cast<plat::ui::ImageView>(cell->viewWithTag(110));
    EXPECT_FALSE(icon->image());

    // An icon that arrives later goes into the row's cell.
    rows[IndexPath::forRow(0, 0)]->setIconImage(solidImage(3, 3));
    clock.advance(0);
    ASSERT_TRUE(icon->image());
    EXPECT_EQ(icon->image()->width(), 3);

    driver.tapRow(table, IndexPath::forRow(0, 0));
    // The upload goes over a real connection that the manual clock does not drive, so the opened
    // store address is what the test waits for. By then the upload must be on record.
    ASSERT_TRUE(waitUntil([&] { return !driver.openedURLs().empty(); }));
    EXPECT_EQ(receiver.requestsTo("/cgi-bin/upload.cgi").size(), 1u);
    EXPECT_EQ(driver.openedURLs(), std::vector<std::string>{"https://store.example/a"});
    auto huds = driver.huds(list->view());
    ASSERT_EQ(huds.size(), 1u);
    EXPECT_EQ(huds[0]->labelText(), "Please Wait...");
    clock.advance(0.5);
    // The row is selected only briefly; half a second after the store opens the mark must be gone.
    EXPECT_FALSE(table->indexPathForSelectedRow());

    // A store link that is not http or https is not opened; the HUD stays one.
    driver.tapRow(table, IndexPath::forRow(1, 0));
    clock.advance(0.5);
    // Still the one address from the first tap: the second added none.
    EXPECT_EQ(driver.openedURLs().size(), 1u);
    EXPECT_EQ(driver.huds(list->view()).size(), 1u);
    // Counts all requests, not just uploads, so the second row must not have contacted the
    // receiver in any way.
    EXPECT_EQ(receiver.requests().size(), 1u);
}

TEST_F(SupportListScreenTest, DemoOverlayOnceOnTheTableAndTheOrientationRule) {
    useRecordingTransmitter();
    auto list = open("DLNA");
    clock.advance(1.5);
    // Two calls in a row from another thread, before the main queue has run, so both may be under
    // way before an overlay exists. The join makes sure both were made before the clock runs that
    // work.
    std::thread sender([&] {
        list->demoCallback();
        list->demoCallback();
    });
    sender.join();
    clock.advance(0);
    // A third call, now that the overlay is up, must find it and add no other.
    list->demoCallback();
    clock.advance(0);
    auto overlay = list->demoView();
    ASSERT_TRUE(overlay);
    EXPECT_EQ(overlay->superview(), list->view());
    long overlays = 0;
    for (const auto& view : list->view()->subviews()) {
        // The comparison adds 1 for each subview that is the overlay and 0 for the others.
        overlays += view == overlay;
    }
    EXPECT_EQ(overlays, 1);
    EXPECT_EQ(list->demoLabel1()->text(), "All you see will cast to your TV with Lumora dongles/devices");
    EXPECT_EQ(list->demoMoreButton()->currentTitle(), "More");
    const auto& bounds = list->view()->bounds();
    EXPECT_DOUBLE_EQ(overlay->center().x, bounds.size.width / 2);
    // The overlay's lower edge sits 50 above the bottom of the view. In a view 1024 high, an
    // overlay 100 high would be centred at 1024 - 50 - 50 = 924.
    EXPECT_DOUBLE_EQ(overlay->center().y, bounds.size.height - overlay->bounds().size.height / 2 - 50);

    // Only the pad idiom has a mask of its own; an unspecified idiom falls back to the phone's.
    const std::vector<std::pair<plat::UserInterfaceIdiom, unsigned>> idioms = {
        {plat::UserInterfaceIdiom::pad, 24u},
        {plat::UserInterfaceIdiom::phone, 2u},
        {plat::UserInterfaceIdiom::unspecified, 2u},
    };
    for (const auto& [idiom, mask] : idioms) {
        plat::DeviceInfo::shared().pinIdiom(idiom);
        EXPECT_EQ(list->supportedInterfaceOrientations(), mask);
        EXPECT_TRUE(list->shouldAutorotate());
    }
    // The loop ended with the unspecified idiom pinned, so this checks that the storyboard falls
    // back to the phone's as well.
    EXPECT_EQ(ZKLumoraSupportListTableViewController::storyboardName(),
              ZKLumoraSupportListTableViewController::kStoryboardPhone);
    plat::DeviceInfo::shared().pinIdiom(plat::UserInterfaceIdiom::pad);
    EXPECT_EQ(ZKLumoraSupportListTableViewController::storyboardName(),
              ZKLumoraSupportListTableViewController::kStoryboardPad);
}

}  // namespace
