#pragma once
// The playlist in edit mode: rows are dragged to reorder them, selected one by one, all at once or
// inverted, and the selected ones removed. The last played row follows its track through moves;
// of the removed rows only the last played one moves it, one row up. Done goes back to the player
// ("editToMain"), Add to the adding screen ("editToAdd"); the toolbar holds Trash, Select All and
// Invert.

#include "app/media/ZKMusicPlayerBaseViewController.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"

#include <memory>
#include <string>

class ZKMusicPlayerEditingViewController : public ZKMusicPlayerBaseViewController,
                                           public plat::ui::TableViewDataSource,
                                           public plat::ui::TableViewDelegate {
public:
    inline static const std::string kEditToAddSegue = "editToAdd";
    inline static const std::string kEditToMainSegue = "editToMain";

    std::shared_ptr<plat::ui::TableView> editTableView() const { return m_editTableView.lock(); }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    void trashcanButton();
    void selectAllButton();
    void invertButton();
    // The unwind "addToEdit" lands here.
    void returnedToEdit() {}

    long tableViewNumberOfRowsInSection(plat::ui::TableView& tableView, long section) override;
    std::shared_ptr<plat::ui::TableViewCell> tableViewCellForRowAtIndexPath(plat::ui::TableView& tableView,
                                                                            const plat::ui::IndexPath& path) override;
    bool tableViewCanMoveRowAtIndexPath(plat::ui::TableView&, const plat::ui::IndexPath&) override { return true; }
    void tableViewMoveRowAtIndexPathToIndexPath(plat::ui::TableView& tableView, const plat::ui::IndexPath& from,
                                                const plat::ui::IndexPath& to) override;
    bool tableViewShouldIndentWhileEditingRowAtIndexPath(plat::ui::TableView&, const plat::ui::IndexPath&) override {
        return false;
    }

private:
    std::weak_ptr<plat::ui::TableView> m_editTableView;
};
