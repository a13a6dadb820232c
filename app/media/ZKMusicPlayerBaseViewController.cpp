/*
 * Carries one playlist between the music screens by way of the user defaults. viewWillAppear loads
 * it into memory, the screen changes that copy, and viewWillDisappear writes it back through the
 * virtual setPlaylist. Changes stay in memory until then, so a subclass that overrides either
 * appearance method has to call this one. The table helpers give the screens the same cells and
 * insets.
 */
#include "app/media/ZKMusicPlayerBaseViewController.h"

#include "app/media/ZKPlaylistTableViewCell.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Create.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TableView.h"

#include <algorithm>
#include <filesystem>

void ZKMusicPlayerBaseViewController::init() {
    ZKBaseViewControllerInTabbarController::init();
    // The playlist starts below the navigation bar.
    setEdgesForExtendedLayout(plat::ui::RectEdgeNone);
    // Called from init and not from a constructor, so the virtual call reaches a subclass's
    // commonInit.
    commonInit();
}

void ZKMusicPlayerBaseViewController::commonInit() {
    m_playlistFileArray.clear();
    m_lastPlayedIndex = plat::ui::IndexPath::forRow(kNoRow, 0);
}

void ZKMusicPlayerBaseViewController::getPlaylist() {
    auto& defaults = plat::UserDefaults::standard();
    // Cleared first, because a screen can appear again and would otherwise list its files twice. A
    // stored value that is no array leaves the list empty.
    m_playlistFileArray.clear();
    if (auto stored = defaults.objectForKey(kPlaylistSourceKey); stored && stored->isArray()) {
        for (const auto& entry : *stored) {
            if (entry.isString()) {
                m_playlistFileArray.push_back(entry.asString());
            }
        }
    }
    const int64_t row = defaults.integerForKey(kPlaylistLastPlayedIndexKey);
    // With three files, row 2 is taken and row 3 is not; a refused row leaves m_lastPlayedIndex as
    // it was.
    if (row < static_cast<int64_t>(m_playlistFileArray.size())) {
        m_lastPlayedIndex = plat::ui::IndexPath::forRow(static_cast<long>(row), 0);
    }
}

void ZKMusicPlayerBaseViewController::setPlaylist() {
    auto& defaults = plat::UserDefaults::standard();
    plat::Value files(Json::arrayValue);
    for (const auto& file : m_playlistFileArray) {
        files.append(file);
    }
    defaults.setObject(files, kPlaylistSourceKey);
    defaults.setInteger(m_lastPlayedIndex ? m_lastPlayedIndex->row : 0, kPlaylistLastPlayedIndexKey);
    defaults.synchronize();
}

void ZKMusicPlayerBaseViewController::viewWillAppear(bool animated) {
    getPlaylist();
    ZKBaseViewControllerInTabbarController::viewWillAppear(animated);
    // Of the three screens only the editing one has toolbar items.
    if (auto navigation = navigationController()) {
        navigation->setToolbarHidden(toolbarItems().empty(), animated);
    }
}

void ZKMusicPlayerBaseViewController::viewWillDisappear(bool animated) {
    setPlaylist();
    ZKBaseViewControllerInTabbarController::viewWillDisappear(animated);
}

// The screens set their own bar items; the tab-bar base keeps them and adds no drawing items.
ViewControllerBaseCapability::Items ZKMusicPlayerBaseViewController::leftItems() {
    return navigationItem().leftBarButtonItems();
}

ViewControllerBaseCapability::Items ZKMusicPlayerBaseViewController::rightItems() {
    return navigationItem().rightBarButtonItems();
}

std::shared_ptr<plat::ui::TableView> ZKMusicPlayerBaseViewController::makePlaylistTable() {
    auto table = plat::ui::TableView::create(view()->bounds());
    table->setAutoresizingMask(plat::ui::AutoresizingFlexibleWidth | plat::ui::AutoresizingFlexibleHeight);
    // The adding and editing screens keep their tables in edit mode and read several selected rows
    // at once.
    table->setAllowsMultipleSelectionDuringEditing(true);
    table->registerCell(kCellIdentifier, [](const std::string&) {
        auto cell = plat::ui::create<ZKPlaylistTableViewCell>(plat::ui::TableViewCellStyle::Default, kCellIdentifier);
        auto label = plat::ui::Label::create();
        label->setHidden(true);
        cell->contentView()->addSubview(label);
        cell->setTestLabel(label);
        // No nib loads this cell, so awakeFromNib is called by hand, once the label is in place.
        cell->awakeFromNib();
        return std::static_pointer_cast<plat::ui::TableViewCell>(cell);
    });
    view()->addSubview(table);
    return table;
}

void ZKMusicPlayerBaseViewController::insetTableUnderBars(plat::ui::TableView& table) {
    const auto navigation = navigationController();
    if (!navigation || !navigation->isViewLoaded()) {
        return;
    }
    const auto* container = navigation->view().get();
    // Brought into the navigation controller's view to be compared with the bar frames. A table
    // starting at 0 under a bar ending at 64 gets 64 on top; one ending at 800 over a toolbar
    // starting at 756 gets 44 below. A table clear of a bar gets 0.
    const auto frame = table.convertRectToView(table.bounds(), container);
    plat::EdgeInsets inset;
    if (!navigation->isNavigationBarHidden()) {
        inset.top = std::max(0.0, navigation->navigationBar()->frame().maxY() - frame.y());
    }
    if (!navigation->isToolbarHidden()) {
        inset.bottom = std::max(0.0, frame.maxY() - navigation->toolbar()->frame().y());
    }
    // Returning on an unchanged inset keeps the user's scroll position, which the offset below
    // would reset to the top.
    if (inset == table.contentInset()) {
        return;
    }
    table.setContentInset(inset);
    table.setContentOffset({0, -inset.top});
}

std::shared_ptr<plat::ui::TableViewCell> ZKMusicPlayerBaseViewController::playlistCell(plat::ui::TableView& tableView,
                                                                                       const plat::ui::IndexPath& path,
                                                                                       const std::string& entry) {
    auto cell = tableView.dequeueReusableCellWithIdentifier(kCellIdentifier, path);
    // A clear background keeps a selected row from being painted over with the default highlight.
    auto background = plat::ui::View::create();
    background->setBackgroundColor(plat::Color::clearColor());
    background->setClipsToBounds(true);
    cell->setSelectedBackgroundView(background);
    cell->textLabel()->setText(std::filesystem::path(entry).filename().string());
    return cell;
}
