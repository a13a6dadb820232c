#pragma once
// The table of receivers found by discovery. Each row shows one receiver of the registry as it was
// at the table's last reload, in a cell chosen by its kind and model; dongles and projectors are
// marked by how the phone reaches them. A pull scans afresh and reloads 1.0 s later; a tap selects
// the receiver and returns to the main screen, first offering to remember a professional one when
// none is remembered yet. Its fields are used on the main queue only.

#include "app/receivers/ZKDeviceControllerDelegate.h"
#include "app/shell/ZKBaseTableViewController.h"
#include "platform/ui/AlertViewDelegate.h"

#include <memory>
#include <string>
#include <vector>

class ZKDeviceController;
class ZKPrototypeDevice;

class ZKDeviceListViewController : public ZKBaseTableViewController,
                                   public ZKDeviceControllerDelegate,
                                   public plat::ui::AlertViewDelegate {
public:
    inline static const std::string kStoryboardName = "ZKDeviceListViewController";
    inline static const std::string kSegueBackToGrid = "backToGrid";
    static constexpr double kRefreshReloadDelay = 1.0;
    static constexpr double kAccessorySize = 40.0;
    static constexpr double kRowHeight = 64.0;

    // Registers the list's storyboard once: a navigation controller around the list, with the
    // prototype cells and the unwind to the main screen.
    static void registerStoryboards();
    // The prototype cell identifier for a receiver.
    static std::string cellIdentifierForDevice(const ZKPrototypeDevice& device);
    // The accessory picture of a dongle or projector at that address.
    static std::string accessoryImageNameForAddress(const std::string& ipAddress);

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void refreshDevices();

    long numberOfSectionsInTableView(plat::ui::TableView&) override { return 1; }
    long tableViewNumberOfRowsInSection(plat::ui::TableView&, long section) override;
    std::shared_ptr<plat::ui::TableViewCell> tableViewCellForRowAtIndexPath(plat::ui::TableView& tableView,
                                                                            const plat::ui::IndexPath& path) override;
    void tableViewDidSelectRowAtIndexPath(plat::ui::TableView& tableView, const plat::ui::IndexPath& path) override;
    void alertViewClickedButtonAtIndex(plat::ui::AlertView& alertView, long buttonIndex) override;

    const std::shared_ptr<ZKDeviceController>& deviceController() const { return m_deviceController; }

private:
    std::shared_ptr<ZKPrototypeDevice> deviceAtRow(long row);

    std::shared_ptr<ZKDeviceController> m_deviceController;
    std::vector<std::shared_ptr<ZKPrototypeDevice>> m_devices;  // as at the last reload
};
