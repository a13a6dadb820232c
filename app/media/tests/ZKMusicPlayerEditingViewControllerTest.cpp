// The playlist editing screen over a stored playlist a, b, c, d: moves and removals keep the last
// played row where the screen means it to be, select all and invert, and what it stores on leaving.

#include "app/media/ZKMusicPlayerEditingViewController.h"
#include "app/media/ZKPlaylistTableViewCell.h"
#include "app/media/tests/MusicPlaylistFixture.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/TableView.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using Files = std::vector<std::string>;
using Paths = std::vector<plat::ui::IndexPath>;
// Plain letters suffice: these tests write no such files and compare only names and row numbers, a
// being row 0 and d row 3.
const Files kABCD = {"a", "b", "c", "d"};

class PlaylistEditing : public MusicPlaylistFixture {};

TEST_F(PlaylistEditing, AMoveKeepsTheLastPlayedRowOnItsTrack) {
    struct Case {
        // The target is the row's final place: moving 0 to 3 in a list of four puts a last.
        long from, to, lastPlayed;
        Files order;
    };
    // Row 1, track b, was played last. Moving d from 3 to 0 pushes b to 2; moving a from 0 to 3
    // draws it up to 0; moving b itself to 3 takes the mark along; moving c from 2 to 0 pushes b
    // to 2.
    for (const auto& c : {Case{3, 0, 2, {"d", "a", "b", "c"}}, Case{0, 3, 0, {"b", "c", "d", "a"}},
                          Case{1, 3, 3, {"a", "c", "d", "b"}}, Case{2, 0, 2, {"c", "a", "b", "d"}}}) {
        store(kABCD, 1);
        auto edit = push<ZKMusicPlayerEditingViewController>();
        edit->editTableView()->moveRowByUser({0, c.from}, {0, c.to});
        EXPECT_EQ(edit->playlistFileArray(), c.order) << c.from << " to " << c.to;
        // The screen stores its playlist on leaving, so the stored values are read only after the
        // pop.
        pop();
        EXPECT_EQ(storedFiles(), c.order);
        EXPECT_EQ(storedRow(), c.lastPlayed) << c.from << " to " << c.to;
    }
}

TEST_F(PlaylistEditing, RemovingTheSelectionMovesOnlyTheLastPlayedRow) {
    struct Case {
        std::set<long> rows;
        int64_t lastPlayedBefore, lastPlayedAfter;
        Files left;
    };
    // In the first case the played row 2 is itself removed and the mark steps back to 1. In the
    // third, rows 1 and 3 go, and row 0, lying before both, keeps its number.
    for (const auto& c : {Case{{2}, 2, 1, {"a", "b", "d"}}, Case{{0}, 3, 3, {"b", "c", "d"}},
                          Case{{1, 3}, 0, 0, {"a", "c"}}, Case{{0, 1, 2}, 1, 0, {"d"}}}) {
        store(kABCD, c.lastPlayedBefore);
        auto edit = push<ZKMusicPlayerEditingViewController>();
        auto table = edit->editTableView();
        // Taps only select while the table is editing, so the row numbers stay valid until the
        // button removes the whole selection at once.
        for (long row : c.rows) {
            table->tapRow({0, row});
        }
        edit->trashcanButton();
        EXPECT_EQ(edit->playlistFileArray(), c.left);
        // Checked before leaving: the table must already have the new row count and no selection
        // left over from the removed rows.
        EXPECT_EQ(table->numberOfRowsInSection(0), static_cast<long>(c.left.size()));
        EXPECT_TRUE(table->indexPathsForSelectedRows().empty());
        pop();
        EXPECT_EQ(storedFiles(), c.left);
        EXPECT_EQ(storedRow(), c.lastPlayedAfter) << c.lastPlayedBefore;
    }
}

TEST_F(PlaylistEditing, InvertSelectsExactlyTheOtherRows) {
    store(kABCD, 0);
    auto edit = push<ZKMusicPlayerEditingViewController>();
    auto table = edit->editTableView();
    EXPECT_TRUE(table->isEditing());
    table->tapRow({0, 0});
    table->tapRow({0, 2});
    edit->invertButton();
    EXPECT_EQ(table->indexPathsForSelectedRows(), (Paths{{0, 1}, {0, 3}}));
    // Starts from a partial selection, rows 1 and 3, and must still end with all four selected.
    edit->selectAllButton();
    EXPECT_EQ(table->indexPathsForSelectedRows().size(), 4u);
    pop();
    EXPECT_FALSE(table->isEditing());
}

// A row shows a checked or unchecked mark in place of the edit control, which it hides, and
// its content is not moved right for it.
TEST_F(PlaylistEditing, RowsShowTheirSelectionAsAMark) {
    store(kABCD, 0);
    auto edit = push<ZKMusicPlayerEditingViewController>();
    auto table = edit->editTableView();
    table->tapRow({0, 1});
    // Row 0 is left alone and row 1 was tapped, so both looks are checked in one table.
    for (long row : {0L, 1L}) {
        auto cell = std::dynamic_pointer_cast<ZKPlaylistTableViewCell>(table->cellForRowAtIndexPath({0, row}));
        ASSERT_TRUE(cell);
        const bool selected = row == 1;
        auto mark = std::dynamic_pointer_cast<plat::ui::ImageView>(cell->editingAccessoryView());
        ASSERT_TRUE(mark && mark->image());
        EXPECT_EQ(mark->image(), plat::ui::imageNamed(selected ? "checked" : "unchecked"));
        // The mark hangs on the cell itself, not on its content view, whose left edge must stay at
        // 0.
        EXPECT_EQ(mark->superview(), cell);
        EXPECT_EQ(cell->testLabel()->text(), selected ? "selected" : "non-selected");
        EXPECT_EQ(cell->backgroundColor(), (selected ? plat::Color{0.1, 0.1, 0.1, 0.3} : plat::Color::clearColor()));
        EXPECT_EQ(cell->textLabel()->text(), kABCD[static_cast<size_t>(row)]);
        EXPECT_EQ(cell->contentView()->frame().x(), 0);
        for (const auto& subview : cell->subviews()) {
            // The platform's own control is found by class name among the cell's subviews; it is
            // hidden there, not removed.
            if (subview->className() == "UITableViewCellEditControl") {
                EXPECT_TRUE(subview->isHidden());
            }
        }
    }
}

}  // namespace
