/*
 * Checks a table view against a small in-memory data source: which rows have cells, where headers
 * and footer stand, and how selection, editing, deletion and pull to refresh behave. Rows serves
 * as both data source and delegate, and the fixture shares one instance with the table. A test
 * changes the names or titles in it and calls fill, which reloads the table. The expected
 * positions follow from 44-point rows, 28-point headers and a 480-point screen.
 */
#include "platform/core/ProgrammingError.h"
#include "platform/ui/Label.h"
#include "platform/ui/RefreshControl.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCellEditControl.h"
#include "platform/ui/Window.h"
#include "platform/ui/tests/UiFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using namespace plat::ui;
using Paths = std::vector<IndexPath>;

// Holds the rows the table shows and records the selection calls it receives. The names are shared
// by all sections, so three titles and two names make six rows.
class Rows : public TableViewDataSource, public TableViewDelegate {
public:
    std::vector<std::string> names;
    std::vector<std::string> log;
    std::vector<std::string> titles;  // one section per title; none: one untitled section
    long TableViewNumberOfRowsInSectionCalls = 0;
    bool indentWhileEditing = true;

    long numberOfSectionsInTableView(TableView&) override {
        // With no titles there is still one section, so tests that don't care about headers can
        // fill names alone.
        return titles.empty() ? 1 : static_cast<long>(titles.size());
    }
    std::string tableViewTitleForHeaderInSection(TableView&, long section) override {
        return titles.empty() ? "" : titles[static_cast<size_t>(section)];
    }

    long tableViewNumberOfRowsInSection(TableView&, long) override { return static_cast<long>(names.size()); }
    std::shared_ptr<TableViewCell> tableViewCellForRowAtIndexPath(TableView& table, const IndexPath& path) override {
        auto cell = table.dequeueReusableCellWithIdentifier("Row", path);
        cell->textLabel()->setText(names[path.row]);
        return cell;
    }
    void tableViewCommitEditingStyleForRowAtIndexPath(TableView& table, TableViewCellEditingStyle,
                                                      const IndexPath& path) override {
        // The name must go before the table is told, because the table compares its row count with
        // the data source when rows are announced as changed.
        names.erase(names.begin() + path.row);
        table.deleteRowsAtIndexPaths({path}, TableViewRowAnimation::Automatic);
    }
    bool tableViewShouldIndentWhileEditingRowAtIndexPath(TableView&, const IndexPath&) override {
        return indentWhileEditing;
    }
    void tableViewDidSelectRowAtIndexPath(TableView&, const IndexPath& path) override {
        log.push_back("select " + std::to_string(path.row));
    }
    void tableViewDidDeselectRowAtIndexPath(TableView&, const IndexPath& path) override {
        log.push_back("deselect " + std::to_string(path.row));
    }
};

class TableViewTest : public UiFixture {
protected:
    void SetUp() override {
        window = Window::create(Rect(0, 0, 320, 480));
        window->makeKeyAndVisible();
        table = TableView::create(Rect(0, 0, 320, 480));
        window->addSubview(table);
        // The registered style and block stand in for a prototype cell. The block adds a badge
        // with tag 7, so a test can tell that a cell was built through this registration.
        table->registerCellStyle("Row", TableViewCellStyle::Subtitle, [](TableViewCell& cell) {
            auto badge = Label::create(Rect(250, 10, 40, 20));
            badge->setTag(7);
            cell.contentView()->addSubview(badge);
        });
        table->setDataSource(rows);
        table->setDelegate(rows);
    }
    void fill(int count) {
        rows->names.clear();
        for (int i = 0; i < count; ++i) {
            // The text carries the row's original number, so after a deletion or a scroll the
            // label shows which name a cell was given.
            rows->names.push_back("row " + std::to_string(i));
        }
        table->reloadData();
    }
    std::shared_ptr<Window> window;
    std::shared_ptr<TableView> table;
    // Created with the fixture object, so it already exists when SetUp hands it to the table.
    std::shared_ptr<Rows> rows = std::make_shared<Rows>();
};

TEST_F(TableViewTest, CellsComeFromThePrototypeAndExistOnlyOnScreen) {
    fill(40);  // 44 points each: rows 0-10 on a 480-point screen
    auto first = table->cellForRowAtIndexPath({0, 0});
    ASSERT_TRUE(first);
    EXPECT_EQ(first->style(), TableViewCellStyle::Subtitle);
    EXPECT_TRUE(first->detailTextLabel());
    EXPECT_TRUE(first->viewWithTag(7));
    EXPECT_EQ(first->textLabel()->text(), "row 0");
    // Row 10 spans 440 to 484 and is partly visible, while row 11 would start at 484, below the
    // screen; that makes 11 cells.
    EXPECT_EQ(table->visibleCells().size(), 11u);

    // Offset 880 puts row 20 at the top edge. Row 0 is then off screen and has no cell, and rows
    // 20 to 30 again make 11.
    table->setContentOffset({0, 44 * 20});
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 0}), nullptr);
    auto reused = table->cellForRowAtIndexPath({0, 20});
    ASSERT_TRUE(reused);
    EXPECT_EQ(reused->textLabel()->text(), "row 20");
    EXPECT_EQ(table->visibleCells().size(), 11u);  // cells were reused, not piled up

    // Asking with an index path demands a registered identifier and throws without one; asking by
    // identifier alone answers null instead.
    EXPECT_THROW(table->dequeueReusableCellWithIdentifier("Unknown", {0, 0}), plat::ProgrammingError);
    EXPECT_EQ(table->dequeueReusableCellWithIdentifier("Unknown"), nullptr);
}

// The titles the table shows above its sections, with where they stand in the content.
std::vector<std::pair<std::string, double>> shownHeaders(TableView& table) {
    std::vector<std::pair<std::string, double>> shown;
    for (const auto& view : table.subviews()) {
        // Cells are left out by class name, and hidden views don't count as shown. The check for
        // subviews also protects the front() below, which needs a non-empty list.
        if (view->className() == "UITableViewCell" || view->isHidden() || view->subviews().empty()) {
            continue;
        }
        // A header is recognised by its first subview being a label; other views are passed over.
        if (auto title = std::dynamic_pointer_cast<Label>(view->subviews().front())) {
            shown.emplace_back(title->text(), view->frame().y());
        }
    }
    // The order of subviews says nothing about the order on screen, so the result is sorted from
    // top to bottom.
    std::sort(shown.begin(), shown.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
    return shown;
}

TEST_F(TableViewTest, TitledSectionsShowTheirTitleAboveTheirRows) {
    rows->titles = {"Fruit", "", "Stones"};
    fill(2);
    using Shown = std::vector<std::pair<std::string, double>>;
    // The untitled middle section takes no header space: 28 for the first header, 88 for its two
    // rows and 88 for the middle section's rows put Stones at 204.
    EXPECT_EQ(shownHeaders(*table), (Shown{{"Fruit", 0}, {"Stones", 28 + 88 + 88}}));
    EXPECT_EQ(table->rectForRowAtIndexPath({0, 0}).y(), 28);

    fill(12);  // the second title goes below the screen
    EXPECT_EQ(shownHeaders(*table), (Shown{{"Fruit", 0}}));
    // Two sections of 12 rows come before Stones, so it stands at 28 + 1056 = 1084. Scrolling to
    // 984 leaves it 100 points below the top edge, with Fruit scrolled away.
    table->setContentOffset({0, 28 + 44 * 24 - 100});
    EXPECT_EQ(shownHeaders(*table), (Shown{{"Stones", 28 + 44 * 24}}));

    rows->titles = {"Fruit", "Grain", ""};
    table->setContentOffset({0, 0});
    // The header positions must be worked out afresh when the titles change: one row after the
    // first header ends at 28 + 44 = 72, where Grain now begins. The last section has lost its
    // title and shows none.
    fill(1);
    EXPECT_EQ(shownHeaders(*table), (Shown{{"Fruit", 0}, {"Grain", 72}}));
}

TEST_F(TableViewTest, TheFooterFollowsTheLastRowAndLengthensTheContent) {
    auto footer = Label::create(Rect(0, 0, 100, 57));
    table->setTableFooterView(footer);
    fill(3);
    // The table sets the footer's origin and width but keeps its height: 3 rows of 44 put it at
    // 132, and its width grows from 100 to 320.
    EXPECT_EQ(footer->frame(), Rect(0, 132, 320, 57));
    EXPECT_EQ(table->contentSize().height, 132 + 57);
    EXPECT_EQ(table->visibleCells().size(), 3u);

    fill(20);
    EXPECT_EQ(footer->frame().y(), 880);
    // Row 19 starts at 836, but the offset can't go past the end of the content: 880 + 57 - 480 =
    // 457. The row therefore stops short of the top.
    table->scrollToRowAtIndexPath({0, 19}, TableViewScrollPosition::Top, false);
    EXPECT_EQ(table->contentOffset().y, 880 + 57 - 480);  // the footer is reachable

    // Removing the footer also takes it out of the view tree and gives its 57 points back, leaving
    // the 880 of the rows.
    table->setTableFooterView(nullptr);
    table->reloadData();
    EXPECT_EQ(footer->superview(), nullptr);
    EXPECT_EQ(table->contentSize().height, 880);
}

TEST_F(TableViewTest, MultipleSelectionWhileEditingReadsInAscendingOrder) {
    fill(4);
    table->setAllowsMultipleSelectionDuringEditing(true);
    table->setEditing(true);
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 1})->subviews().back()->className(), "UITableViewCellEditControl");
    // Row 2 is tapped before row 0, so the ascending result can't come from the order of the taps.
    driver.tapRow(table, {0, 2});
    driver.tapRow(table, {0, 0});
    EXPECT_EQ(table->indexPathsForSelectedRows(), (Paths{{0, 0}, {0, 2}}));

    for (long row = 0; row < 4; ++row) {  // select all
        // Selecting from code tells the delegate nothing, which is why the log below holds only
        // the four taps.
        table->selectRowAtIndexPath(IndexPath{0, row}, false, TableViewScrollPosition::None);
    }
    // In multiple selection a tap on a selected row deselects it, so rows 1 and 3 remain.
    driver.tapRow(table, {0, 0});
    driver.tapRow(table, {0, 2});
    EXPECT_EQ(table->indexPathsForSelectedRows(), (Paths{{0, 1}, {0, 3}}));
    EXPECT_EQ(rows->log, (std::vector<std::string>{"select 2", "select 0", "deselect 0", "deselect 2"}));
}

// While editing, a row shows its editing accessory in place of its accessory, and its content
// moves right for the edit control only when the delegate asks for indentation.
TEST_F(TableViewTest, EditingSwapsTheAccessoryAndIndentsAsTheDelegateSays) {
    for (bool indent : {true, false}) {
        rows->indentWhileEditing = indent;
        // Editing is on before the rows are loaded, so the new cell is laid out in editing state
        // from the start.
        table->setEditing(true);
        fill(1);
        auto cell = table->cellForRowAtIndexPath({0, 0});
        auto accessory = View::create(Rect(0, 0, 20, 20));
        auto editingAccessory = View::create(Rect(0, 0, 30, 30));
        cell->setAccessoryView(accessory);
        cell->setEditingAccessoryView(editingAccessory);
        cell->layoutIfNeeded();
        EXPECT_EQ(accessory->superview(), nullptr);
        EXPECT_EQ(editingAccessory->superview(), cell);
        // The 30-point accessory ends 10 points short of the cell's right edge: 320 - 10 - 30 =
        // 280.
        EXPECT_EQ(editingAccessory->frame().x(), 320 - 40);
        EXPECT_EQ(cell->contentView()->frame().x(), indent ? 38 : 0) << indent;

        table->setEditing(false);
        EXPECT_EQ(editingAccessory->superview(), nullptr);
        EXPECT_EQ(accessory->superview(), cell);
    }
}

TEST_F(TableViewTest, SingleSelectionMovesAndDeletingShiftsTheSelection) {
    fill(4);
    driver.tapRow(table, {0, 1});
    driver.tapRow(table, {0, 3});
    EXPECT_EQ(rows->log, (std::vector<std::string>{"select 1", "deselect 1", "select 3"}));
    // This goes through the delegate method of Rows, which erases the name and then deletes the
    // row. The selected row 3 becomes row 2, and with three rows left there is no cell at row 3.
    table->commitEditingStyle(TableViewCellEditingStyle::Delete, {0, 0});
    EXPECT_EQ(table->indexPathsForSelectedRows(), (Paths{{0, 2}}));
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 0})->textLabel()->text(), "row 1");
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 3}), nullptr);

    rows->names.pop_back();  // the data source lost a row it did not announce
    // The table knows 3 rows and is told of one more, so it expects 4, but the data source now
    // reports 2. The mismatch throws.
    EXPECT_THROW(table->insertRowsAtIndexPaths({{0, 0}}, TableViewRowAnimation::None), plat::ProgrammingError);
}

TEST_F(TableViewTest, APullFiresValueChangedOnce) {
    fill(4);
    auto refresh = RefreshControl::create();
    int fired = 0;
    refresh->addTarget([&](Control&) { ++fired; }, ControlEventValueChanged);
    table->setRefreshControl(refresh);
    driver.pullToRefresh(table);
    clock.advance(5);
    EXPECT_EQ(fired, 1);
    EXPECT_TRUE(refresh->isRefreshing());
    EXPECT_EQ(table->contentOffset(), (Point{0, 0}));  // bounced back
    driver.pullToRefresh(table);                       // still refreshing: nothing new
    // Until the refresh is ended a further pull fires nothing, so the count goes to 2 only with
    // the pull that follows this call.
    refresh->endRefreshing();
    clock.advance(5);
    driver.pullToRefresh(table);
    EXPECT_EQ(fired, 2);
}

}  // namespace
