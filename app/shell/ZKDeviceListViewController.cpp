/*
 * Lists the discovered receivers and lets the user pick one. The shared device controller does the
 * scanning: appearing starts a scan, pulling down restarts it, and each row count copies the
 * controller's current list into m_devices, from which cells and taps are then served. A tap
 * selects the device and goes back to the grid, with a question in between when a Pro device could
 * become the preferred one. The storyboard is built in code and must register a cell style for
 * every identifier that cellIdentifierForDevice can return.
 */
#include "app/shell/ZKDeviceListViewController.h"

#include "app/receivers/LumoraCheck.h"
#include "app/receivers/ZKChromecastDevice.h"
#include "app/receivers/ZKDeviceController.h"
#include "app/receivers/ZKGenericDevice.h"
#include "app/receivers/ZKRemoteHost.h"
#include "app/receivers/ZKScreenDevice.h"
#include "app/shell/ZKUserDefaultKeys.h"
#include "platform/core/DispatchQueue.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/Localized.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Create.h"
#include "platform/ui/Device.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Layer.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/RefreshControl.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/StoryboardSegue.h"

#include <map>

namespace {

const std::string kDeviceListNavigation = "navigation";

// Must hold every name returned by cellIdentifierForDevice, since cells are dequeued by these
// identifiers; a new device type needs its entry in both places.
const std::vector<std::string> kDeviceListCellIdentifiers = {"chromecastCell", "rxCell",     "boxCell", "projectorCell",
                                                             "tvCell",         "dongleCell", "carCell", "musicCell",
                                                             "liteCell",       "lumoraCell"};

std::shared_ptr<plat::ui::ImageView> deviceListImageView(const std::string& name) {
    return plat::ui::ImageView::create(plat::ui::imageNamed(name));
}

}  // namespace

void ZKDeviceListViewController::registerStoryboards() {
    // Makes repeated calls harmless: the first registration stays.
    if (plat::ui::Storyboard::isRegistered(kStoryboardName)) {
        return;
    }
    plat::ui::Storyboard::Layout layout;
    layout.initialViewController = kDeviceListNavigation;
    layout.factories[kDeviceListNavigation] = [] {
        auto list = plat::ui::create<ZKDeviceListViewController>();
        auto table = list->tableView();
        for (const auto& identifier : kDeviceListCellIdentifiers) {
            table->registerCellStyle(identifier, plat::ui::TableViewCellStyle::Subtitle,
                                     [](plat::ui::TableViewCell& cell) {
                                         cell.textLabel()->setTextColor(plat::Color::whiteColor());
                                         cell.detailTextLabel()->setTextColor(plat::Color{0.8, 0.8, 0.8, 1});
                                     });
        }
        table->setRowHeight(kRowHeight);
        // The rows start below the navigation bar that covers the top of the table.
        table->setContentInset({plat::ui::NavigationBar::kHeight, 0, 0, 0});
        // Matches the inset above: at offset 0 the top of the first row would lie under the bar
        // until the user scrolled.
        table->setContentOffset({0, -plat::ui::NavigationBar::kHeight});
        list->addSegue(kSegueBackToGrid, plat::ui::SegueTemplate::unwind(kSegueBackToGrid));
        return std::static_pointer_cast<plat::ui::ViewController>(plat::ui::NavigationController::create(list));
    };
    plat::ui::Storyboard::registerStoryboard(kStoryboardName, layout);
}

// The checks run from the specific to the general: the Chromecast and screen classes are settled
// by class alone, and only generic devices are looked up by their host's type, in a table that
// depends on the Lumora family.
std::string ZKDeviceListViewController::cellIdentifierForDevice(const ZKPrototypeDevice& device) {
    if (device.isKindOfClass(ZKChromecastDevice::kClassName)) {
        return "chromecastCell";
    }
    if (device.isKindOfClass(ZKScreenDevice::kClassName)) {
        return "rxCell";
    }
    const auto* generic = dynamic_cast<const ZKGenericDevice*>(&device);
    if (!generic) {
        return "lumoraCell";
    }
    const auto type = generic->remoteHost() ? generic->remoteHost()->type().value_or("") : "";
    if (LumoraCheck::isLumoraProDevice(device)) {
        static const std::map<std::string, std::string> pro = {
            {"box", "boxCell"}, {"projector", "projectorCell"}, {"tv", "tvCell"}, {"dongle", "dongleCell"}};
        const auto found = pro.find(type);
        // The same type can end differently per family: "car" is not in the Pro table and gives
        // "projectorCell", while in the consumer table below it gives "carCell". There an unlisted
        // type such as "tv" falls back to "lumoraCell".
        return found != pro.end() ? found->second : "projectorCell";
    }
    if (LumoraCheck::isLumoraDevice(device)) {
        static const std::map<std::string, std::string> consumer = {
            {"car", "carCell"}, {"music", "musicCell"}, {"lite", "liteCell"}};
        const auto found = consumer.find(type);
        return found != consumer.end() ? found->second : "lumoraCell";
    }
    // Discovery admits only receivers of the family; any other still gets a plain cell.
    return "lumoraCell";
}

std::string ZKDeviceListViewController::accessoryImageNameForAddress(const std::string& ipAddress) {
    // On the receiver's own access point the phone has one of these addresses as its peer.
    return ipAddress == "192.168.203.1" || ipAddress == "192.168.168.1" ? "wifi_direct_mode" : "wifi_client_mode";
}

void ZKDeviceListViewController::viewDidLoad() {
    ZKBaseTableViewController::viewDidLoad();
    navigationItem().setTitle(plat::localized("Devices"));
    const bool pad = plat::ui::Device::currentDevice().userInterfaceIdiom() == plat::UserInterfaceIdiom::pad;
    auto background = deviceListImageView(pad ? "lumora2_ipadbg" : "lumora2_phonebg");
    tableView()->setBackgroundView(background);
    // The row count, the scans and the selection all go through this pointer, so it has to be set
    // before the table first asks for its rows.
    m_deviceController = ZKDeviceController::sharedDeviceController();
    auto self = std::static_pointer_cast<ZKDeviceListViewController>(shared_from_this());
    m_deviceController->setDelegate(std::weak_ptr<ZKDeviceListViewController>(self));
    // Cancel only dismisses the list: it performs no segue and leaves the selected device as it
    // was.
    navigationItem().setRightBarButtonItem(plat::ui::BarButtonItem::withSystemItem(
        plat::ui::BarButtonSystemItem::Cancel, [weak = std::weak_ptr<ZKDeviceListViewController>(self)](auto&) {
            if (auto screen = weak.lock()) {
                screen->dismissViewControllerAnimated(true);
            }
        }));
    auto refresh = plat::ui::RefreshControl::create();
    refresh->addTarget(
        [weak = std::weak_ptr<ZKDeviceListViewController>(self)](plat::ui::Control&) {
            // The refresh control belongs to this screen's table, so the handler holds the screen
            // weakly to avoid an ownership cycle.
            if (auto screen = weak.lock()) {
                screen->refreshDevices();
            }
        },
        plat::ui::ControlEventValueChanged);
    refresh->setAttributedTitle(plat::localized("Pull To Refresh..."));
    tableView()->setRefreshControl(refresh);
    // Keeps the spinner in front of the background picture: with the picture at z 0 the control
    // gets 1.
    refresh->layer()->setZPosition(background->layer()->zPosition() + 1.0);
}

void ZKDeviceListViewController::viewDidAppear(bool animated) {
    ZKBaseTableViewController::viewDidAppear(animated);
    // Started here and not in viewDidLoad, so that the scan starts again each time the list comes
    // back on screen.
    m_deviceController->startScan();
}

// Restarts the scan, then waits before reloading, so that receivers have kRefreshReloadDelay to
// answer; the spinner runs until that reload.
void ZKDeviceListViewController::refreshDevices() {
    m_deviceController->stopScan();
    m_deviceController->startScan();
    auto refresh = tableView()->refreshControl();
    if (refresh) {
        refresh->setAttributedTitle(plat::localized("Refreshing..."));
    }
    plat::DispatchQueue::main().after(kRefreshReloadDelay,
                                      [weak = std::weak_ptr<ZKDeviceListViewController>(
                                           std::static_pointer_cast<ZKDeviceListViewController>(shared_from_this()))] {
                                          // The list may be closed during the delay; the block
                                          // then finds no screen and does nothing.
                                          if (auto screen = weak.lock()) {
                                              screen->tableView()->reloadData();
                                              if (auto control = screen->tableView()->refreshControl()) {
                                                  control->endRefreshing();
                                              }
                                          }
                                      });
}

long ZKDeviceListViewController::tableViewNumberOfRowsInSection(plat::ui::TableView&, long) {
    // This copy fixes the rows until the next count. Discovery can change the controller's list
    // meanwhile, but cells and taps still use the same row numbers for the same devices.
    m_devices = m_deviceController->disvoceredDevices();
    return static_cast<long>(m_devices.size());
}

// Gives null for a row outside the copied list, so callers must check the result; with 3 devices,
// rows 0 to 2 are valid.
std::shared_ptr<ZKPrototypeDevice> ZKDeviceListViewController::deviceAtRow(long row) {
    if (row < 0 || row >= static_cast<long>(m_devices.size())) {
        return nullptr;
    }
    return m_devices[static_cast<size_t>(row)];
}

std::shared_ptr<plat::ui::TableViewCell> ZKDeviceListViewController::tableViewCellForRowAtIndexPath(
    plat::ui::TableView& tableView, const plat::ui::IndexPath& path) {
    auto device = deviceAtRow(path.row);
    if (!device) {
        // Without a device there is nothing to choose an identifier from, so the base class's
        // blank cell is returned.
        return ZKBaseTableViewController::tableViewCellForRowAtIndexPath(tableView, path);
    }
    auto cell = tableView.dequeueReusableCellWithIdentifier(cellIdentifierForDevice(*device), path);
    // Only generic devices get the connection icon, which is chosen by the receiver's address.
    if (dynamic_cast<const ZKGenericDevice*>(device.get())) {
        auto accessory = deviceListImageView(accessoryImageNameForAddress(device->ipAddress().value_or("")));
        accessory->setFrame({0, 0, kAccessorySize, kAccessorySize});
        cell->setAccessoryView(accessory);
    } else {
        // Cells are reused, so an icon left over from an earlier row has to be cleared explicitly.
        cell->setAccessoryView(nullptr);
    }
    cell->setBackgroundColor(plat::Color::clearColor());
    auto selected = deviceListImageView("box");
    // Keeps the borders of the picture at their own size while its middle stretches to fill the
    // row.
    selected->setCapInsets(plat::EdgeInsets{5, 7, 5, 7});
    cell->setSelectedBackgroundView(selected);
    cell->textLabel()->setText(device->displayName().value_or(""));
    if (cell->detailTextLabel()) {
        cell->detailTextLabel()->setText(device->ipAddress().value_or(""));
    }
    return cell;
}

void ZKDeviceListViewController::tableViewDidSelectRowAtIndexPath(plat::ui::TableView& tableView,
                                                                  const plat::ui::IndexPath& path) {
    tableView.deselectRowAtIndexPath(path, true);
    if (path.section != 0) {
        return;
    }
    auto device = deviceAtRow(path.row);
    if (!device) {
        return;
    }
    // Selected before any question is asked: the alert's handler reads the device back from the
    // controller, and answering Cancel still leaves it selected.
    m_deviceController->setSelectedDevice(device);
    // The question comes up only for a Pro device and only while no preferred device is archived;
    // once one is stored, later taps go straight back to the grid.
    if (LumoraCheck::isLumoraProDevice(*device) &&
        !plat::UserDefaults::standard().objectForKey(kLumoraPreferencePreferredDeviceSerialzationData)) {
        auto alert = plat::ui::AlertView::create(
            device->displayName().value_or(""), plat::localized("Do you want to set this device as preferred device?"),
            std::weak_ptr<ZKDeviceListViewController>(
                std::static_pointer_cast<ZKDeviceListViewController>(shared_from_this())),
            plat::localized("Cancel"), {plat::localized("OK")});
        alert->show();
        // The segue is left to the alert's handler, so the list stays on screen until the user has
        // answered.
        return;
    }
    performSegueWithIdentifier(kSegueBackToGrid, shared_from_this());
}

void ZKDeviceListViewController::alertViewClickedButtonAtIndex(plat::ui::AlertView&, long buttonIndex) {
    // Button 0 is Cancel and stores nothing. Either answer ends in the segue below, so the
    // question never blocks the choice of device.
    if (buttonIndex != 0) {
        auto& defaults = plat::UserDefaults::standard();
        // If the selection has been cleared while the alert was up, no preference is written and
        // the screen still goes back.
        if (auto device = m_deviceController->selectedDevice()) {
            // The archive first: the app delegate's observer of the switch keeps an archive it finds.
            defaults.setData(plat::KeyedArchiver::archivedDataWithRootObject(*device),
                             kLumoraPreferencePreferredDeviceSerialzationData);
            defaults.setString(device->displayName().value_or(""), kLumoraPreferencePreferredDeviceName);
            defaults.setBool(true, kLumoraPreferencePreferredDevice);
        }
    }
    performSegueWithIdentifier(kSegueBackToGrid, shared_from_this());
}
