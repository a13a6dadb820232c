// The receiver list over scripted discovery: the cell chosen for each kind and model, the
// accessory by address, the preferred-receiver offer, and refreshing by a pull.

#include "app/receivers/ZKChromecastDevice.h"
#include "app/receivers/ZKScreenDevice.h"
#include "app/shell/ZKDeviceListViewController.h"
#include "app/shell/ZKUserDefaultKeys.h"
#include "app/shell/tests/ReceiverScreensFixture.h"
#include "platform/foundation/KeyedUnarchiver.h"
#include "platform/ui/Layer.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/RefreshControl.h"
#include "tests/support/graphics/GoldenImage.h"

namespace {

using plat::ui::IndexPath;

// Builds on the shared receiver fixture, which supplies the scripted records, the root screen and
// the presenting. What is added here opens the list and turns its rows into text that can be
// compared in one go.
class DeviceListScreenTest : public ReceiverScreensFixture {
protected:
    // Opens the list as the options screen does: while the scan it started runs.
    std::shared_ptr<ZKDeviceListViewController> open() {
        // Some tests open the list more than once, so a scan left running by an earlier opening is
        // stopped first and each list gets a scan started for it.
        ZKDeviceController::sharedDeviceController()->stopScan();
        ZKDeviceController::sharedDeviceController()->startScan();
        // The storyboard opens with a navigation controller and the list is its top screen, so the
        // list is reached through it.
        auto navigation = std::dynamic_pointer_cast<plat::ui::NavigationController>(
            present(ZKDeviceListViewController::kStoryboardName));
        return std::dynamic_pointer_cast<ZKDeviceListViewController>(navigation->topViewController());
    }
    // Each row's cell identifier, text, detail and accessory picture ("-" for none).
    static std::vector<std::string> rows(const std::shared_ptr<ZKDeviceListViewController>& list) {
        std::vector<std::string> found;
        auto table = list->tableView();
        for (long row = 0; row < table->numberOfRowsInSection(0); ++row) {
            auto cell = table->cellForRowAtIndexPath({0, row});
            // Stays "-" when the cell has no accessory view or one that is not a picture, as for a
            // screen receiver.
            std::string accessory = "-";
            if (auto view = std::dynamic_pointer_cast<plat::ui::ImageView>(cell->accessoryView())) {
                // Only the direct picture is looked up by name; another picture is reported as
                // "client".
                accessory = view->image() == plat::ui::imageNamed("wifi_direct_mode") ? "direct" : "client";
            }
            found.push_back(cell->reuseIdentifier() + " " + cell->textLabel()->text() + " " +
                            cell->detailTextLabel()->text() + " " + accessory);
        }
        return found;
    }
};

TEST_F(DeviceListScreenTest, CellForEachKindAndModel) {
    // An unknown model falls back by family: "fridge" gives projectorCell for lumorapro and
    // lumoraCell for lumora. With family "other" even the known model "box" gives lumoraCell, so
    // the family is decided before the model counts.
    const struct {
        std::shared_ptr<ZKPrototypeDevice> device;
        std::string identifier;
    } cases[] = {
        {ZKChromecastDevice::create({"C1", "Cast", "127.0.0.3", 8009, "Cast"}), "chromecastCell"},
        {screenBox("Box", "127.0.0.5"), "rxCell"},
        {dongle("p", "192.168.168.1", "lumorapro", "box"), "boxCell"},
        {dongle("p", "192.168.168.1", "lumorapro", "projector"), "projectorCell"},
        {dongle("p", "192.168.168.1", "lumorapro", "tv"), "tvCell"},
        {dongle("p", "192.168.168.1", "lumorapro", "dongle"), "dongleCell"},
        {dongle("p", "10.0.0.9", "lumorapro", "fridge", true), "projectorCell"},
        {dongle("c", "192.168.203.1", "lumora", "car"), "carCell"},
        {dongle("c", "192.168.203.1", "lumora", "music"), "musicCell"},
        {dongle("c", "192.168.111.1", "lumora", "lite"), "liteCell"},
        {dongle("c", "192.168.203.1", "lumora", "fridge"), "lumoraCell"},
        // Passes neither family test.
        {dongle("x", "10.0.0.9", "other", "box"), "lumoraCell"},
    };
    for (const auto& c : cases) {
        // The address and the expected identifier go into the message because the cases share one
        // assertion; "?" stands for a device without an address.
        EXPECT_EQ(ZKDeviceListViewController::cellIdentifierForDevice(*c.device), c.identifier)
            << c.device->ipAddress().value_or("?") << " " << c.identifier;
    }
}

TEST_F(DeviceListScreenTest, RowsShowNameAddressAndHowTheDongleIsReached) {
    listRecords({dongle("Direct", "192.168.203.1", "lumora", "car"), dongle("Pro", "192.168.168.1", "lumorapro", "tv"),
                 dongle("Client", "192.168.111.1", "lumora", "music"), screenBox("Box", "127.0.0.5")});
    auto list = open();
    list->tableView()->reloadData();
    auto shown = rows(list);
    // The order of discovery is not under test. Sorting puts the rows in the order of their cell
    // identifiers, which come first in each string: car, music, rx, tv.
    std::sort(shown.begin(), shown.end());
    EXPECT_EQ(shown,
              (std::vector<std::string>{"carCell Direct 192.168.203.1 direct", "musicCell Client 192.168.111.1 client",
                                        "rxCell Box 127.0.0.5 -", "tvCell Pro 192.168.168.1 direct"}));
    EXPECT_EQ(list->navigationItem().title(), "Devices");
    ASSERT_TRUE(list->tableView()->backgroundView());
    // A higher z position is drawn in front, so the refresh control is not hidden behind the
    // table's background picture.
    EXPECT_GT(list->tableView()->refreshControl()->layer()->zPosition(),
              list->tableView()->backgroundView()->layer()->zPosition());
}

TEST_F(DeviceListScreenTest, ProfessionalReceiverIsOfferedAsPreferred) {
    auto& defaults = plat::UserDefaults::standard();
    // Cancel comes first, then OK. Both rounds use the same defaults and the same root screen,
    // hence the clearing below and the count taken before each opening.
    for (const bool ok : {false, true}) {
        SCOPED_TRACE(ok ? "OK" : "Cancel");
        // A stored archive would keep the offer from appearing at all, and the Cancel round checks
        // that nothing was written, so the keys must be empty at the start of each round.
        defaults.removeObjectForKey(kLumoraPreferencePreferredDeviceSerialzationData);
        defaults.removeObjectForKey(kLumoraPreferencePreferredDeviceName);
        defaults.removeObjectForKey(kLumoraPreferencePreferredDevice);
        auto pro = dongle("Hall", "192.168.168.1", "lumorapro", "projector");
        listRecords({pro});
        // The root counts unwinds over the whole test, so the checks compare with the number
        // before this opening and not with a fixed one.
        const int before = root->unwinds;
        auto list = open();
        driver.tapRow(list->tableView(), {0, 0});
        clock.advance(0);
        // The receiver is selected by the tap itself, before the question is answered, so Cancel
        // refuses only the preference and not the selection.
        EXPECT_EQ(ZKDeviceController::sharedDeviceController()->selectedDevice(), pro);
        ASSERT_EQ(driver.alerts(),
                  (std::vector<plat::ui::testing::ShownAlert>{
                      {"Hall", "Do you want to set this device as preferred device?", {"Cancel", "OK"}}}));
        // The list stays open until the alert is answered; unwinding now would take the question's
        // screen away from under it.
        EXPECT_EQ(root->unwinds, before);
        driver.tapAlertButton(ok ? "OK" : "Cancel");
        clock.advance(1);
        EXPECT_EQ(root->unwinds, before + 1);
        // One entry is left in the stack once both the alert and the list have gone.
        EXPECT_EQ(driver.presentedStack().size(), 1U);
        const auto archive = defaults.dataForKey(kLumoraPreferencePreferredDeviceSerialzationData);
        if (!ok) {
            EXPECT_FALSE(archive);
            EXPECT_FALSE(defaults.objectForKey(kLumoraPreferencePreferredDevice));
            continue;
        }
        ASSERT_TRUE(archive);
        // Reads the stored bytes back as a device, which shows that the archive can be used and
        // not only that something was written.
        auto restored = plat::KeyedUnarchiver::unarchiveObjectWithData<ZKGenericDevice>(*archive);
        ASSERT_TRUE(restored && restored->remoteHost());
        // The restored device is another object than the one tapped, so it is matched with the
        // device's own comparison and not by pointer.
        EXPECT_EQ(restored->compare(*pro), ZKComparisonResult::OrderedSame);
        EXPECT_EQ(restored->remoteHost()->family(), "lumorapro");
        // The cell depends on family and model, so getting the projector cell again shows that
        // both came through the archive.
        EXPECT_EQ(ZKDeviceListViewController::cellIdentifierForDevice(*restored), "projectorCell");
        EXPECT_EQ(defaults.stringForKey(kLumoraPreferencePreferredDeviceName), "Hall");
        EXPECT_TRUE(defaults.boolForKey(kLumoraPreferencePreferredDevice));
    }
}

TEST_F(DeviceListScreenTest, UnwindsAtOnceWithAStoredPreferenceOrForAConsumerReceiver) {
    for (const bool stored : {true, false}) {
        SCOPED_TRACE(stored ? "stored" : "consumer");
        auto& defaults = plat::UserDefaults::standard();
        // Each round leaves one reason for not asking. The stored round uses a professional
        // receiver, which would otherwise bring up the offer; the other clears the preference and
        // uses a consumer receiver.
        if (stored) {
            // These three bytes are no real archive. It is enough for this test that data is
            // present under the key.
            defaults.setData(plat::Data{1, 2, 3}, kLumoraPreferencePreferredDeviceSerialzationData);
            listRecords({dongle("Hall", "192.168.168.1", "lumorapro", "projector")});
        } else {
            defaults.removeObjectForKey(kLumoraPreferencePreferredDeviceSerialzationData);
            listRecords({dongle("Car", "192.168.203.1", "lumora", "car")});
        }
        const int before = root->unwinds;
        auto list = open();
        driver.tapRow(list->tableView(), {0, 0});
        clock.advance(1);
        // Checked after a full second, so an alert that came up late would be seen too.
        EXPECT_TRUE(driver.alerts().empty());
        EXPECT_EQ(root->unwinds, before + 1);
        EXPECT_EQ(driver.presentedStack().size(), 1U);
    }
}

TEST_F(DeviceListScreenTest, LateReceiversShowOnlyAfterAPull) {
    listRecords({dongle("First", "192.168.203.1", "lumora", "car")});
    auto list = open();
    EXPECT_EQ(list->tableView()->numberOfRowsInSection(0), 1);

    // Added straight to the scripted records while the list is open, as a receiver found late
    // would be; the list is not told of it.
    ListedRecordsScanner::records.push_back(dongle("Late", "192.168.111.1", "lumora", "lite"));
    // A layout pass alone must not bring the new record in, which would make rows move under the
    // user's finger.
    list->tableView()->layoutIfNeeded();
    EXPECT_EQ(list->tableView()->numberOfRowsInSection(0), 1);

    // Pulled from below the navigation bar that covers the top of the table.
    auto table = list->tableView();
    // The touch begins 10 points below the bar, so it lands on the table and not on the navigation
    // bar.
    const double top = table->bounds().y() + plat::ui::NavigationBar::kHeight + 10;
    // Twice the pull distance plus a margin, to be well past the point where a refresh starts. If
    // kPullDistance were 60, the finger would travel 2 * (60 + 20) = 160 points.
    const double pull = 2 * (plat::ui::ScrollView::kPullDistance + 20);
    driver.drag(table, {table->bounds().midX(), top}, {table->bounds().midX(), top + pull}, false);
    EXPECT_EQ(list->tableView()->refreshControl()->attributedTitle(), "Refreshing...");
    // The refresh has begun but the rows are still the old ones; they change only once the clock
    // has moved on.
    EXPECT_EQ(list->tableView()->numberOfRowsInSection(0), 1);
    clock.advance(1.0);
    EXPECT_EQ(list->tableView()->numberOfRowsInSection(0), 2);
    EXPECT_FALSE(list->tableView()->refreshControl()->isRefreshing());
}

// A suite of its own: text is drawn with the golden font set-up from the process's first picture.
class DeviceListGolden : public DeviceListScreenTest {
    // Built after the base fixture, whose home it needs, and before the test body takes its first
    // picture, so the snapshot already uses these fonts.
    support::GoldenFonts m_fonts{home.path()};
};

// The list on a pad as it is drawn: background, rows, accessories and the selected-row frame.
TEST_F(DeviceListGolden, LooksAsDrawnOnAPad) {
    listRecords({dongle("Living", "127.0.0.1", "lumora", "car", true),
                 dongle("Hall", "192.168.168.1", "lumorapro", "projector"), screenBox("Box", "127.0.0.5")});
    auto list = open();
    // Selects the second row without animation, so the picture includes the frame of a selected
    // row.
    list->tableView()->selectRowAtIndexPath(IndexPath{0, 1}, false, plat::ui::TableViewScrollPosition::None);
    // Lets the presentation come to rest; a picture taken halfway would not match the stored one.
    clock.advance(1);
    support::expectGoldenImage(window->snapshot(1), "device-list-pad");
}

}  // namespace
