/*
 * Checks a flow layout's placement of items, which cells a batch update asks for, and how taps
 * highlight and select. One object serves as data source and delegate: the view pulls counts,
 * sizes and cells from it and reports highlights and selections back, which it records for the
 * tests to compare. Each test first fills the view, then acts on it by calls or simulated taps.
 * Animations end when the fixture's clock is advanced past them.
 */
#include "platform/core/ProgrammingError.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/Window.h"
#include "platform/ui/tests/UiFixture.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

using namespace plat::ui;
using Paths = std::vector<IndexPath>;

class Tiles : public CollectionViewDataSource, public CollectionViewDelegate {
public:
    long count = 0;
    // Paths in the order their cells were asked for; fill() empties it, so a test sees just the
    // requests made after the load.
    Paths asked;
    std::vector<std::string> log;
    std::set<long> refuseHighlight;

    long collectionViewNumberOfItemsInSection(CollectionView&, long) override { return count; }
    std::shared_ptr<CollectionViewCell> collectionViewCellForItemAtIndexPath(CollectionView& view,
                                                                             const IndexPath& path) override {
        asked.push_back(path);
        return view.dequeueReusableCellWithReuseIdentifier("Tile", path);
    }
    std::optional<Size> collectionViewLayoutSizeForItemAtIndexPath(CollectionView&, CollectionViewFlowLayout&,
                                                                   const IndexPath&) override {
        return Size{80, 80};
    }
    std::optional<EdgeInsets> collectionViewLayoutInsetForSectionAtIndex(CollectionView&, CollectionViewFlowLayout&,
                                                                         long) override {
        // With 20 above and below, three lines of 80 and two gaps of 10 give the content height of
        // 300 that the layout test expects.
        return EdgeInsets{20, 10, 20, 10};
    }
    bool collectionViewShouldHighlightItemAtIndexPath(CollectionView&, const IndexPath& path) override {
        return !refuseHighlight.count(path.row);
    }
    void collectionViewDidHighlightItemAtIndexPath(CollectionView&, const IndexPath& p) override {
        add("highlight", p);
    }
    void collectionViewDidSelectItemAtIndexPath(CollectionView&, const IndexPath& p) override { add("select", p); }
    void collectionViewDidDeselectItemAtIndexPath(CollectionView&, const IndexPath& p) override { add("deselect", p); }

private:
    void add(const std::string& what, const IndexPath& p) { log.push_back(what + " " + std::to_string(p.row)); }
};

class CollectionViewTest : public UiFixture {
protected:
    void SetUp() override {
        window = Window::create(Rect(0, 0, 320, 480));
        window->makeKeyAndVisible();
        auto layout = std::make_shared<CollectionViewFlowLayout>();
        layout->minimumInteritemSpacing = 10;
        layout->minimumLineSpacing = 10;
        collection = CollectionView::create(Rect(0, 0, 320, 480), layout);
        collection->registerClass("Tile", [] { return CollectionViewCell::create(); });
        collection->setDataSource(tiles);
        collection->setDelegate(tiles);
        window->addSubview(collection);
    }
    // The count must be set before the reload, since the view reads it from here.
    void fill(long count) {
        tiles->count = count;
        collection->reloadData();
        tiles->asked.clear();
    }
    std::shared_ptr<Window> window;
    std::shared_ptr<CollectionView> collection;
    std::shared_ptr<Tiles> tiles = std::make_shared<Tiles>();
};

// Three 80-point items fit between insets 10 and 10 of 320 points; full lines spread to the edges.
TEST_F(CollectionViewTest, FlowLayoutPlacesItemsAndFindsThemByRectangle) {
    // The insets leave 300 points: three items take 240, and the other 60 make two gaps of 30, so
    // x is 10, 120 and 230. A fourth would need 350 with its minimum gaps.
    fill(8);
    EXPECT_EQ(collection->frameForItemAtIndexPath({0, 0}), Rect(10, 20, 80, 80));
    EXPECT_EQ(collection->frameForItemAtIndexPath({0, 2}), Rect(230, 20, 80, 80));
    EXPECT_EQ(collection->frameForItemAtIndexPath({0, 4}), Rect(120, 110, 80, 80));
    EXPECT_EQ(collection->frameForItemAtIndexPath({0, 7}), Rect(100, 200, 80, 80));  // last line: minimum spacing
    EXPECT_EQ(collection->contentSize(), (Size{320, 300}));

    EXPECT_EQ(collection->indexPathsForElementsInRect(Rect(100, 0, 100, 100)), (Paths{{0, 1}}));
    // The first line ends at y = 100 and the second starts at 110; touching an edge is no overlap,
    // so just the second line is found.
    EXPECT_EQ(collection->indexPathsForElementsInRect(Rect(0, 100, 320, 15)), (Paths{{0, 3}, {0, 4}, {0, 5}}));
    EXPECT_EQ(collection->indexPathsForElementsInRect(Rect(0, 0, 320, 20)), Paths{});
    EXPECT_EQ(collection->indexPathsForElementsInRect(Rect(200, 190, 30, 10)), Paths{});  // between lines
}

TEST_F(CollectionViewTest, BatchUpdatesAskOnlyForNewItems) {
    fill(6);
    auto third = collection->cellForItemAtIndexPath({0, 2});
    int completions = 0;
    collection->performBatchUpdates(
        [&] {
            tiles->count = 6;
            // The deletion counts in the old numbering, the insertion in the new one: 6 - 1 + 1
            // matches the count of 6. Old item 2 moves to 1 and keeps its cell, and item 5 is the
            // one cell asked for.
            collection->deleteItemsAtIndexPaths({{0, 0}});
            collection->insertItemsAtIndexPaths({{0, 5}});
        },
        [&](bool finished) { completions += finished; });
    EXPECT_EQ(tiles->asked, (Paths{{0, 5}}));
    EXPECT_EQ(collection->cellForItemAtIndexPath({0, 1}), third);
    EXPECT_EQ(completions, 0);
    clock.advance(ScrollView::kAnimationDuration);
    EXPECT_EQ(completions, 1);

    // One announced deletion from 6 items leaves 5, which disagrees with the source's 3, so the
    // update throws.
    tiles->count = 3;  // three gone, none announced
    EXPECT_THROW(collection->deleteItemsAtIndexPaths({{0, 0}}), plat::ProgrammingError);
}

TEST_F(CollectionViewTest, AnItemRefusingHighlightIsNeitherHighlightedNorSelected) {
    fill(6);
    tiles->refuseHighlight = {1};
    driver.tapItem(collection, {0, 0});
    driver.wait(1);
    driver.tapItem(collection, {0, 1});
    driver.wait(1);
    driver.tapItem(collection, {0, 2});
    // The refused tap on item 1 leaves item 0 selected; it is deselected when item 2 takes over.
    EXPECT_EQ(tiles->log,
              (std::vector<std::string>{"highlight 0", "select 0", "highlight 2", "deselect 0", "select 2"}));
    EXPECT_EQ(collection->indexPathsForSelectedItems(), (Paths{{0, 2}}));
}

}  // namespace
