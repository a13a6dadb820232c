/*
 * Shows a list of apps in a table while it sends the receiver a timed series of keys. The
 * storyboard layout builds the table and its back item, and setRowObjects() fills the map from
 * which both the cells and the taps take their entries. The list type must be set before the
 * screen appears, since keysForListType() picks the keys from it at each step. The keys follow the
 * clock and not the receiver's answers, and the delayed blocks keep the screen alive until they
 * have run.
 */
#include "app/shell/ZKLumoraSupportListTableViewController.h"

#include "app/receivers/ZKDeviceController.h"
#include "app/sending/ZKDataTransmitter.h"
#include "platform/core/DispatchQueue.h"
#include "platform/foundation/Localized.h"
#include "platform/ui/Create.h"
#include "platform/ui/Device.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/Storyboard.h"

namespace {

// The icon spans 8 to 88 across and 10 to 90 down, which leaves 10 points above and below it in a
// row of 100; both labels start at 100, clear of it. The cell code finds these views again by
// their tags alone, so a view that loses its tag is no longer filled.
std::shared_ptr<plat::ui::TableViewCell> makePrototypeCell(const std::string& identifier) {
    auto cell = plat::ui::TableViewCell::create(plat::ui::TableViewCellStyle::Default, identifier);
    auto icon = plat::ui::ImageView::create();
    icon->setFrame({8, 10, 80, 80});
    icon->setTag(ZKLumoraSupportListTableViewController::kIconTag);
    auto name = plat::ui::Label::create({100, 20, 400, 30});
    name->setTag(ZKLumoraSupportListTableViewController::kNameTag);
    auto version = plat::ui::Label::create({100, 55, 400, 24});
    version->setTag(ZKLumoraSupportListTableViewController::kVersionTag);
    for (const auto& view : std::initializer_list<std::shared_ptr<plat::ui::View>>{icon, name, version}) {
        cell->contentView()->addSubview(view);
    }
    return cell;
}

plat::ui::Storyboard::Layout listLayout() {
    plat::ui::Storyboard::Layout layout;
    layout.initialViewController = "navigation";
    layout.factories["navigation"] = [] {
        auto list = plat::ui::create<ZKLumoraSupportListTableViewController>();
        auto table = list->tableView();
        table->registerCell(ZKLumoraSupportListTableViewController::kCellIdentifier, makePrototypeCell);
        table->setRowHeight(ZKLumoraSupportListTableViewController::kEstimatedRowHeight);
        // The rows start below the navigation bar that covers the top of the table.
        table->setContentInset({plat::ui::NavigationBar::kHeight, 0, 0, 0});
        // Scrolled to minus the bar's height, the first row starts at the bar's lower edge and not
        // beneath it.
        table->setContentOffset({0, -plat::ui::NavigationBar::kHeight});
        auto back = plat::ui::BarButtonItem::withTitle(
            plat::localized("Back"), plat::ui::BarButtonItemStyle::Bordered,
            [weak = std::weak_ptr<ZKLumoraSupportListTableViewController>(list)](plat::ui::BarButtonItem&) {
                // The list owns the item and the item owns this handler, so a strong pointer here
                // would keep the list alive for good.
                if (auto screen = weak.lock()) {
                    screen->back();
                }
            });
        // The list keeps the item too, because setInteractionEnabled() has to reach it.
        list->setBackBarButton(back);
        list->navigationItem().setLeftBarButtonItem(back);
        return std::static_pointer_cast<plat::ui::ViewController>(plat::ui::NavigationController::create(list));
    };
    return layout;
}

}  // namespace

void ZKLumoraSupportListTableViewController::registerStoryboards() {
    for (const auto& name : {kStoryboardPad, kStoryboardPhone}) {
        plat::ui::Storyboard::registerStoryboard(name, listLayout());
    }
}

const std::string& ZKLumoraSupportListTableViewController::storyboardName() {
    return plat::ui::Device::currentDevice().userInterfaceIdiom() == plat::UserInterfaceIdiom::pad ? kStoryboardPad
                                                                                                   : kStoryboardPhone;
}

// Works only once a shared pointer owns the screen, so not from a constructor.
std::shared_ptr<ZKLumoraSupportListTableViewController> ZKLumoraSupportListTableViewController::self() {
    return std::static_pointer_cast<ZKLumoraSupportListTableViewController>(shared_from_this());
}

// For the DLNA list 103 goes out on appearing, 104 half a second later and 105 on leaving. A type
// other than these two gives three zeros, which sendKey() drops, though back() still sends its
// closing key 100.
ZKLumoraSupportListTableViewController::ListKeys ZKLumoraSupportListTableViewController::keysForListType() const {
    if (m_supportListType == kZKSupportListDLNA) {
        return {103, 104, 105};
    }
    if (m_supportListType == kZKSupportListLumoAir) {
        return {109, 110, 111};
    }
    return {};
}

void ZKLumoraSupportListTableViewController::sendKey(int64_t key) {
    if (key == 0) {
        return;
    }
    if (auto transmitter = ZKDeviceController::sharedDeviceController()->dataTransmitterForCurrentDevice()) {
        // Both result handlers are empty: a failed key is neither repeated nor reported, and the
        // next one goes out at its time regardless.
        transmitter->sendKey(
            key, [] {}, [](const std::optional<plat::Error>&) {});
    }
}

void ZKLumoraSupportListTableViewController::setInteractionEnabled(bool enabled) {
    if (m_backBarButton) {
        m_backBarButton->setEnabled(enabled);
    }
    tableView()->setUserInteractionEnabled(enabled);
}

void ZKLumoraSupportListTableViewController::viewWillAppear(bool animated) {
    ZKBaseTableViewController::viewWillAppear(animated);
    setInteractionEnabled(false);
    sendKey(keysForListType().appear);
    auto main = plat::DispatchQueue::main();
    // The key is looked up when the block runs, not when it is queued.
    main.after(kSecondKeyDelay, [screen = self()] { sendKey(screen->keysForListType().second); });
    main.after(kEnableDelay, [screen = self()] { screen->setInteractionEnabled(true); });
}

void ZKLumoraSupportListTableViewController::setRowObjects(RowMap rows) {
    m_rowObjects = std::move(rows);
    // Before the view is loaded the rows are only stored; the table reads them from the map once
    // it asks for cells.
    if (isViewLoaded()) {
        tableView()->reloadData();
    }
}

// The count is the size of the map, so its paths must run from row 0 without gaps. With entries at
// rows 0 and 2 the table would ask for rows 0 and 1: row 1 comes out blank and row 2 is not shown.
long ZKLumoraSupportListTableViewController::tableViewNumberOfRowsInSection(plat::ui::TableView&, long) {
    return static_cast<long>(m_rowObjects.size());
}

std::shared_ptr<plat::ui::TableViewCell> ZKLumoraSupportListTableViewController::tableViewCellForRowAtIndexPath(
    plat::ui::TableView& tableView, const plat::ui::IndexPath& path) {
    auto cell = tableView.dequeueReusableCellWithIdentifier(kCellIdentifier, path);
    cell->setSelectionStyle(plat::ui::TableViewCellSelectionStyle::Blue);
    auto found = m_rowObjects.find(path);
    std::shared_ptr<ZKLumoraSupportListObject> entry = found == m_rowObjects.end() ? nullptr : found->second;
    if (entry) {
        entry->setTableView(std::static_pointer_cast<plat::ui::TableView>(tableView.shared_from_this()), path);
    }
    // Cells are reused, so the name, version and icon are written even when the entry or its value
    // is missing; otherwise those of the app shown before would stay.
    if (auto name = std::dynamic_pointer_cast<plat::ui::Label>(cell->viewWithTag(kNameTag))) {
        name->setText(entry ? entry->appName().value_or("") : "");
    }
    if (auto version = std::dynamic_pointer_cast<plat::ui::Label>(cell->viewWithTag(kVersionTag))) {
        version->setText(entry ? entry->appVersion().value_or("") : "");
    }
    if (auto icon = std::dynamic_pointer_cast<plat::ui::ImageView>(cell->viewWithTag(kIconTag))) {
        icon->setImage(entry && entry->iconImage() ? std::make_shared<const plat::Image>(*entry->iconImage())
                                                   : nullptr);
    }
    return cell;
}

void ZKLumoraSupportListTableViewController::tableViewDidSelectRowAtIndexPath(plat::ui::TableView& tableView,
                                                                              const plat::ui::IndexPath& path) {
    auto main = plat::DispatchQueue::main();
    main.after(kDeselectDelay, [table = std::static_pointer_cast<plat::ui::TableView>(tableView.shared_from_this()),
                                path] { table->deselectRowAtIndexPath(path, true); });
    main.async([screen = self()] {
        // A second tap while the notice is up must not stack another one on top of it.
        if (!plat::ui::ProgressHUD::HUDForView(screen->view())) {
            plat::ui::ProgressHUD::showHUDAddedTo(screen->view(), true)
                ->setLabelText(plat::localized("Please Wait..."));
        }
    });
    auto found = m_rowObjects.find(path);
    if (found == m_rowObjects.end() || !found->second) {
        return;
    }
    const auto& entry = found->second;
    // The first thing the entry has decides: a picture already at hand is uploaded at once, a link
    // to one is downloaded first, and the store page alone is opened only when there is neither.
    // An entry with both a picture and a link is therefore not downloaded again.
    if (entry->guideImage()) {
        entry->sendGuideImageToAddress(m_remoteHost ? m_remoteHost->ipAddress().value_or("") : "", m_receiverWebPort);
    } else if (entry->guideLink()) {
        entry->downloadAndSendGuideImage();
    } else if (entry->itunesLink()) {
        entry->openStorePage();
    }
}

// Takes down the waiting notice, sends the list's leave key, and 0.7 s later sends key 100 and
// closes. Closing does not wait for either key to arrive, so the screen also closes when no
// receiver is connected.
void ZKLumoraSupportListTableViewController::back() {
    plat::ui::ProgressHUD::hideAllHUDsForView(view(), true);
    sendKey(keysForListType().leave);
    plat::DispatchQueue::main().after(kLeaveDelay, [screen = self()] {
        sendKey(kHomeKey);
        screen->dismissViewControllerAnimated(true);
    });
}
