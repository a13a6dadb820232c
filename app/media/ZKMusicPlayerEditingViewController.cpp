/*
 * Edits the playlist that the base loaded, with the table and the list kept in step row by row.
 * Moves and removals change playlistFileArray and the last played row in memory, and leaving the
 * screen stores both through the base. The toolbar buttons work on the table's selection, so they
 * depend on the table being in edit mode, which viewWillAppear turns on and viewWillDisappear
 * turns off.
 */
#include "app/media/ZKMusicPlayerEditingViewController.h"

#include "platform/foundation/Localized.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TableView.h"

#include <algorithm>
#include <set>

void ZKMusicPlayerEditingViewController::viewDidLoad() {
    ZKMusicPlayerBaseViewController::viewDidLoad();
    auto table = makePlaylistTable();
    auto self = std::dynamic_pointer_cast<ZKMusicPlayerEditingViewController>(shared_from_this());
    table->setDataSource(self);
    table->setDelegate(self);
    m_editTableView = table;
    navigationItem().setHidesBackButton(true);  // left through "editToMain"

    using plat::ui::BarButtonItem;
    using plat::ui::BarButtonSystemItem;
    // The button handlers hold the screen weakly. The screen itself keeps the buttons, so a strong
    // pointer in a handler would form a cycle and the screen would never be freed.
    const std::weak_ptr<ZKMusicPlayerEditingViewController> weak = self;
    // Turns a member function into a button handler that does nothing once the screen is gone.
    auto action = [weak](void (ZKMusicPlayerEditingViewController::*run)()) {
        return [weak, run](BarButtonItem&) {
            if (auto screen = weak.lock()) {
                ((*screen).*run)();
            }
        };
    };
    auto segue = [weak](const std::string& identifier) {
        return [weak, identifier](BarButtonItem&) {
            if (auto screen = weak.lock()) {
                screen->performSegueWithIdentifier(identifier);
            }
        };
    };
    navigationItem().setLeftBarButtonItem(
        BarButtonItem::withSystemItem(BarButtonSystemItem::Done, segue(kEditToMainSegue)));
    navigationItem().setRightBarButtonItem(
        BarButtonItem::withSystemItem(BarButtonSystemItem::Add, segue(kEditToAddSegue)));
    const auto space = [] { return BarButtonItem::withSystemItem(BarButtonSystemItem::FlexibleSpace); };
    setToolbarItems({BarButtonItem::withSystemItem(BarButtonSystemItem::Trash,
                                                   action(&ZKMusicPlayerEditingViewController::trashcanButton)),
                     space(),
                     BarButtonItem::withTitle(plat::localized("Select All"), plat::ui::BarButtonItemStyle::Plain,
                                              action(&ZKMusicPlayerEditingViewController::selectAllButton)),
                     space(),
                     BarButtonItem::withTitle(plat::localized("Invert"), plat::ui::BarButtonItemStyle::Plain,
                                              action(&ZKMusicPlayerEditingViewController::invertButton))});
}

void ZKMusicPlayerEditingViewController::viewWillAppear(bool animated) {
    ZKMusicPlayerBaseViewController::viewWillAppear(animated);
    if (auto table = editTableView()) {
        table->setEditing(true, animated);
        insetTableUnderBars(*table);
        // The base call has just replaced the list, which may have grown on the adding screen, so
        // the rows are built anew.
        table->reloadData();
    }
}

void ZKMusicPlayerEditingViewController::viewWillDisappear(bool animated) {
    ZKMusicPlayerBaseViewController::viewWillDisappear(animated);
    if (auto table = editTableView()) {
        table->setEditing(false, animated);
    }
}

long ZKMusicPlayerEditingViewController::tableViewNumberOfRowsInSection(plat::ui::TableView&, long) {
    return static_cast<long>(playlistFileArray().size());
}

std::shared_ptr<plat::ui::TableViewCell> ZKMusicPlayerEditingViewController::tableViewCellForRowAtIndexPath(
    plat::ui::TableView& tableView, const plat::ui::IndexPath& path) {
    return playlistCell(tableView, path, playlistFileArray().at(static_cast<size_t>(path.row)));
}

void ZKMusicPlayerEditingViewController::tableViewMoveRowAtIndexPathToIndexPath(plat::ui::TableView&,
                                                                                const plat::ui::IndexPath& from,
                                                                                const plat::ui::IndexPath& to) {
    auto& files = playlistFileArray();
    const long f = from.row;
    const long t = to.row;
    if (f < 0 || t < 0 || f >= static_cast<long>(files.size()) || t >= static_cast<long>(files.size())) {
        return;
    }
    // Only a move that crosses the last played row shifts it. With A, B, C, D and B last played
    // (row 1), moving row 0 to 2 gives B, C, A, D and row 0; moving row 3 to 0 gives D, A, B, C
    // and row 2.
    if (auto last = lastPlayedIndex()) {
        long& row = last->row;
        if (row == f) {
            row = t;
        } else if (f < row && t >= row) {
            --row;
        } else if (f > row && t <= row) {
            ++row;
        }
        setLastPlayedIndex(last);
    }
    auto entry = files[static_cast<size_t>(f)];
    files.erase(files.begin() + f);
    // The list is one shorter after the erase, so a move to the last row inserts at its end, which
    // is still a valid position.
    files.insert(files.begin() + t, std::move(entry));
}

void ZKMusicPlayerEditingViewController::trashcanButton() {
    auto table = editTableView();
    if (!table) {
        return;
    }
    const auto selected = table->indexPathsForSelectedRows();
    // The set sorts the rows and drops duplicates. With A, B, C, D and rows 1 and 3 selected, D is
    // erased first and then B, leaving A and C.
    std::set<long> removed;
    auto last = lastPlayedIndex();
    for (const auto& path : selected) {
        if (last && path.row == last->row && last->row >= 1) {
            --last->row;
        }
        removed.insert(path.row);
    }
    setLastPlayedIndex(last);
    // As one set, highest row first, so no row shifts before it is removed.
    auto& files = playlistFileArray();
    for (auto row = removed.rbegin(); row != removed.rend(); ++row) {
        if (*row >= 0 && *row < static_cast<long>(files.size())) {
            files.erase(files.begin() + *row);
        }
    }
    // The entries have to be gone from the list by now, because the table takes its new row count
    // from tableViewNumberOfRowsInSection. The paths still name the rows as they were before the
    // removal.
    table->deleteRowsAtIndexPaths(selected, plat::ui::TableViewRowAnimation::Fade);
}

void ZKMusicPlayerEditingViewController::selectAllButton() {
    auto table = editTableView();
    if (!table) {
        return;
    }
    for (long row = 0; row < static_cast<long>(playlistFileArray().size()); ++row) {
        // Selected without animation or scrolling, so the table stays where the user left it.
        table->selectRowAtIndexPath(plat::ui::IndexPath::forRow(row, 0), false,
                                    plat::ui::TableViewScrollPosition::None);
    }
}

void ZKMusicPlayerEditingViewController::invertButton() {
    auto table = editTableView();
    if (!table) {
        return;
    }
    // Copied before selectAllButton changes the selection, or the rows to switch off would be
    // lost. With four rows and 1 and 2 selected, all four become selected, then 1 and 2 are
    // cleared, leaving 0 and 3.
    const auto remembered = table->indexPathsForSelectedRows();
    selectAllButton();
    for (const auto& path : remembered) {
        table->deselectRowAtIndexPath(path, false);
    }
}
