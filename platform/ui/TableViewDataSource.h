/*
 * Lets a table view pull its content and hand back edits and moves through one object. Only the
 * row count and the cell must be supplied; the other methods have defaults, which give one section
 * without a header title, its rows editable but not movable.
 */
#pragma once
// Where a table view gets its rows and cells, and where edits are committed.

#include "platform/ui/IndexPath.h"

#include <memory>
#include <string>

namespace plat::ui {

class TableView;
class TableViewCell;

enum class TableViewCellEditingStyle { None, Delete, Insert };

class TableViewDataSource {
public:
    virtual ~TableViewDataSource() = default;
    virtual long numberOfSectionsInTableView(TableView&) { return 1; }
    virtual long tableViewNumberOfRowsInSection(TableView&, long section) = 0;
    virtual std::shared_ptr<TableViewCell> tableViewCellForRowAtIndexPath(TableView&, const IndexPath&) = 0;
    virtual std::string tableViewTitleForHeaderInSection(TableView&, long) { return {}; }
    virtual bool tableViewCanEditRowAtIndexPath(TableView&, const IndexPath&) { return true; }
    virtual bool tableViewCanMoveRowAtIndexPath(TableView&, const IndexPath&) { return false; }
    // The default changes nothing, so a source that allows deleting must override this to drop the
    // row from its data.
    virtual void tableViewCommitEditingStyleForRowAtIndexPath(TableView&, TableViewCellEditingStyle, const IndexPath&) {
    }
    virtual void tableViewMoveRowAtIndexPathToIndexPath(TableView&, const IndexPath&, const IndexPath&) {}
};

}  // namespace plat::ui
