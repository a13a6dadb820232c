#pragma once
// One supported-app list of the connected receiver ("DLNA" or "LumoAir") as a table of icon,
// name and version. It sends the list's remote keys to the receiver when it appears, 0.5 s later,
// when it is left and 0.7 s after that (key 100, then it closes), each through the registry's
// transmitter of that moment; with no transmitter nothing is sent. For 1.5 s after appearing it
// takes no taps and cannot be left. A tap uploads the app's guide picture to the receiver and then
// opens the app's store page. Delays run on the main queue by the clock.

#include "app/cloud/ZKLumoraSupportListJsonDownloader.h"
#include "app/receivers/ZKPrototypeDevice.h"
#include "app/shell/ZKBaseTableViewController.h"
#include "platform/ui/BarButtonItem.h"

#include <cstdint>
#include <memory>
#include <string>

class ZKLumoraSupportListTableViewController : public ZKBaseTableViewController {
public:
    using RowMap = ZKLumoraSupportListJsonDownloader::RowMap;

    inline static const std::string kStoryboardPad = "ZKLumoraJsonSupportListTableViewController_iPad";
    inline static const std::string kStoryboardPhone = "ZKLumoraJsonSupportListTableViewController_iPhone";
    inline static const std::string kCellIdentifier = "Cell";
    static constexpr int kNameTag = 100;
    static constexpr int kVersionTag = 101;
    static constexpr int kIconTag = 110;
    static constexpr double kEstimatedRowHeight = 100.0;
    static constexpr double kSecondKeyDelay = 0.5;
    static constexpr double kEnableDelay = 1.5;
    static constexpr double kLeaveDelay = 0.7;
    static constexpr double kDeselectDelay = 0.5;
    static constexpr int64_t kHomeKey = 100;

    // Registers both storyboards: a navigation controller whose first screen is the list, with
    // its prototype cell and its back item wired to back().
    static void registerStoryboards();
    // The storyboard for this device: the pad's on a pad, the phone's otherwise.
    static const std::string& storyboardName();

    void viewWillAppear(bool animated) override;
    long numberOfSectionsInTableView(plat::ui::TableView&) override { return 1; }
    long tableViewNumberOfRowsInSection(plat::ui::TableView&, long section) override;
    std::shared_ptr<plat::ui::TableViewCell> tableViewCellForRowAtIndexPath(plat::ui::TableView& tableView,
                                                                            const plat::ui::IndexPath& path) override;
    double tableViewEstimatedHeightForRowAtIndexPath(plat::ui::TableView&, const plat::ui::IndexPath&) const {
        return kEstimatedRowHeight;
    }
    void tableViewDidSelectRowAtIndexPath(plat::ui::TableView& tableView, const plat::ui::IndexPath& path) override;
    void back();

    const std::string& supportListType() const { return m_supportListType; }
    void setSupportListType(std::string type) { m_supportListType = std::move(type); }
    const std::shared_ptr<ZKPrototypeDevice>& remoteHost() const { return m_remoteHost; }
    void setRemoteHost(std::shared_ptr<ZKPrototypeDevice> host) { m_remoteHost = std::move(host); }
    const RowMap& rowObjects() const { return m_rowObjects; }
    // Reloads the table when it is loaded.
    void setRowObjects(RowMap rows);
    const std::shared_ptr<plat::ui::BarButtonItem>& backBarButton() const { return m_backBarButton; }
    void setBackBarButton(std::shared_ptr<plat::ui::BarButtonItem> item) { m_backBarButton = std::move(item); }
    // The port of the receiver's web server that guide pictures are uploaded to.
    uint16_t receiverWebPort() const { return m_receiverWebPort; }
    void setReceiverWebPort(uint16_t port) { m_receiverWebPort = port; }

private:
    struct ListKeys {
        int64_t appear = 0;  // 0: none
        int64_t second = 0;
        int64_t leave = 0;
    };
    ListKeys keysForListType() const;
    static void sendKey(int64_t key);
    std::shared_ptr<ZKLumoraSupportListTableViewController> self();
    void setInteractionEnabled(bool enabled);

    std::string m_supportListType;
    std::shared_ptr<ZKPrototypeDevice> m_remoteHost;
    RowMap m_rowObjects;
    std::shared_ptr<plat::ui::BarButtonItem> m_backBarButton;
    uint16_t m_receiverWebPort = ZKLumoraSupportListObject::kReceiverWebPort;
};
