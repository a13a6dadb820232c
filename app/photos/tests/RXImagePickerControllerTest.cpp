// The album picker over the assets library: which albums it lists, how an album's grid is laid
// out, what it reports on a tap or a cancel, and what refused access shows.

#include "app/photos/RXAlbumListViewController.h"
#include "app/photos/RXAssetsCell.h"
#include "app/photos/RXImagePickerController.h"
#include "app/photos/RXThumbnailGridViewController.h"
#include "app/photos/tests/PhotoPickerFixture.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationItem.h"

namespace {

using plat::ui::IndexPath;
using plat::ui::Rect;

// Runs the real picker over a folder tree on disk. SetUp() writes the albums, open() shows the
// album list, and openAlbum() goes on to a grid by tapping a row.
class AlbumPickerTest : public PhotoPickerFixture {
protected:
    void SetUp() override {
        // With four thumbnails to a row, 17 photos leave one over in a fifth row and 16 fill four
        // rows exactly.
        writeAlbum("Trip", 17);
        writeAlbum("Sixteen", 16);
        writeMovie(root / "Movies" / "movie.mov");
        // A movie beside photos: it must not raise Trip's count above 17 or appear among the
        // assets reported on a tap.
        writeMovie(root / "Trip" / "zz-movie.mov");
        std::filesystem::create_directories(root / "Empty");
        writePhoto(root / "undated.jpg");
    }
    // Can be called again within a test: picker, list and window are replaced, but the delegate
    // stays the same and keeps its counts.
    void open() {
        picker = RXImagePickerController::create();
        picker->setPickerDelegate(delegate);
        present(picker);
        list = std::dynamic_pointer_cast<RXAlbumListViewController>(picker->topViewController());
        ASSERT_TRUE(list);
    }
    std::vector<std::string> rowTexts() {
        std::vector<std::string> texts;
        auto table = list->tableView();
        for (long row = 0; row < table->numberOfRowsInSection(0); ++row) {
            texts.push_back(table->cellForRowAtIndexPath({0, row})->textLabel()->text());
        }
        return texts;
    }
    std::shared_ptr<RXThumbnailGridViewController> openAlbum(long row) {
        // Rows follow the list's order: 0 Saved Photos, 1 Movies, 2 Sixteen, 3 Trip. The result is
        // null if the tap did not lead to a grid, so callers assert it.
        driver.tapRow(list->tableView(), {0, row});
        clock.advance(1);
        return std::dynamic_pointer_cast<RXThumbnailGridViewController>(picker->topViewController());
    }
    // Asks the presenter, which can hold on to a closing picker for a while; the tests move the
    // clock a second on before they ask.
    bool pickerShown() const { return presenter->presentedViewController() != nullptr; }

    std::shared_ptr<RXImagePickerController> picker;
    std::shared_ptr<RXAlbumListViewController> list;
};

TEST_F(AlbumPickerTest, ListsAlbumsHoldingAssetsAndLaysOutRowsOfFour) {
    open();
    EXPECT_EQ(picker->preferredContentSize(), (plat::ui::Size{320, 480}));
    EXPECT_EQ(list->title(), "Photos");
    // The photo in the root counts as Saved Photos and comes first. Movies is listed although it
    // has no photos to count, while the folder Empty is missing altogether.
    EXPECT_EQ(rowTexts(), (std::vector<std::string>{"Saved Photos (1)", "Movies (0)", "Sixteen (16)", "Trip (17)"}));

    struct Case {
        long row;
        long rows;
        bool footerHidden;
        std::string footer;
        size_t lastRowThumbnails;
    };
    // Rows are the photo count divided by four, rounded up: 17 gives 5 with one thumbnail in the
    // last, 16 gives 4 with a full last row, 0 gives none. The footer is expected for 17 photos
    // only.
    for (const auto& c : std::vector<Case>{{3, 5, false, "17 photos", 1}, {2, 4, true, "", 4}, {1, 0, true, "", 0}}) {
        SCOPED_TRACE(c.row);
        auto grid = openAlbum(c.row);
        ASSERT_TRUE(grid);
        auto table = grid->tableView();
        EXPECT_EQ(table->numberOfRowsInSection(0), c.rows);
        EXPECT_EQ(grid->footerLabel()->isHidden(), c.footerHidden);
        // The height is checked for a hidden footer as well: it stays 57.
        EXPECT_EQ(grid->footerLabel()->frame().height(), 57);
        if (!c.footerHidden) {
            EXPECT_EQ(grid->footerLabel()->text(), c.footer);
        }
        // The flag is static, shared by all grids, so it has to be down again after each album,
        // the empty one included.
        EXPECT_FALSE(RXThumbnailGridViewController::isLoading());
        if (c.rows == 0) {
            EXPECT_EQ(table->contentOffset().y, -table->contentInset().top);  // nothing to scroll to
        } else {
            auto last = std::dynamic_pointer_cast<RXAssetsCell>(table->cellForRowAtIndexPath({0, c.rows - 1}));
            ASSERT_TRUE(last);
            // Laid out by hand, so that the count does not depend on whether the table has already
            // done it.
            last->layoutSubviews();
            EXPECT_EQ(last->contentView()->subviews().size(), c.lastRowThumbnails);
            auto first = table->cellForRowAtIndexPath({0, 0});
            ASSERT_TRUE(first);
            first->layoutSubviews();
            std::vector<Rect> frames;
            for (const auto& view : first->contentView()->subviews()) {
                frames.push_back(view->frame());
                EXPECT_TRUE(std::dynamic_pointer_cast<plat::ui::ImageView>(view)->image());
            }
            // Each thumbnail starts 79 points after the one before, 75 wide and 4 apart. The last
            // ends at 316, which leaves the same 4 points at the right edge of the 320 point
            // window.
            EXPECT_EQ(frames, (std::vector<Rect>{{4, 4, 75, 75}, {83, 4, 75, 75}, {162, 4, 75, 75}, {241, 4, 75, 75}}));
        }
        // Back to the list, because the next openAlbum() taps a row there.
        picker->popViewControllerAnimated(false);
        clock.advance(1);
    }
}

TEST_F(AlbumPickerTest, ATapClosesThePickerThenReportsTheAlbumsPhotos) {
    open();
    auto grid = openAlbum(3);
    ASSERT_TRUE(grid);
    auto cell = grid->tableView()->cellForRowAtIndexPath({0, 1});
    ASSERT_TRUE(cell);
    cell->layoutSubviews();
    // Third thumbnail of the second row: 1 * 4 + 2 = 6, the index expected below, which is
    // photo-07.jpg.
    driver.tap(cell->contentView()->subviews().at(2));

    // Checked before the clock moves, so the report has to come with the tap itself and not after
    // the closing has run its course.
    ASSERT_EQ(delegate->selections.size(), 1u);
    const auto& selection = delegate->selections[0];
    std::vector<std::string> expected;
    for (int i = 1; i <= 17; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "Trip/photo-%02d.jpg", i);
        expected.push_back(name);
    }
    EXPECT_EQ(selection.identifiers, expected);  // photos only: the movie is left out
    EXPECT_EQ(selection.index, 6);
    EXPECT_EQ(selection.url, "library://group/Trip");
    // The delegate noted this during the call: the picker had already begun to disappear when it
    // reported.
    EXPECT_FALSE(selection.stillShowing);
    clock.advance(1);
    EXPECT_FALSE(pickerShown());
    EXPECT_EQ(delegate->cancels, 0);
}

TEST_F(AlbumPickerTest, CancelInTheListReportsButCancelInTheGridOnlyCloses) {
    open();
    list->navigationItem().rightBarButtonItem()->tap();
    // Like a selection, the cancel is reported at once, with the picker already closing.
    EXPECT_EQ(delegate->cancels, 1);
    EXPECT_FALSE(delegate->cancelWhileShowing);
    clock.advance(1);
    EXPECT_FALSE(pickerShown());

    // The second open() reuses this delegate, so the count from the list's cancel is cleared
    // first.
    delegate->cancels = 0;
    open();
    auto grid = openAlbum(3);
    ASSERT_TRUE(grid);
    ASSERT_TRUE(grid->navigationItem().rightBarButtonItem());
    grid->navigationItem().rightBarButtonItem()->tap();
    clock.advance(1);
    EXPECT_FALSE(pickerShown());
    EXPECT_EQ(delegate->cancels, 0);
    EXPECT_TRUE(delegate->selections.empty());
}

TEST_F(AlbumPickerTest, RefusedAccessShowsWhyAndOneUnselectableRow) {
    struct Case {
        plat::media::AuthorizationStatus photos;
        const char* locationMode;
        std::string message;
    };
    // In the first two cases the photo status alone decides the message, whatever the location
    // mode. In the third, photos are allowed and the refused location service is enough to block
    // the list.
    for (const auto& c : std::vector<Case>{
             {plat::media::AuthorizationStatus::Denied, "disabled", "No access permission to Camera Roll"},
             {plat::media::AuthorizationStatus::Restricted, "fixed:1,2", "No access permission to Camera Roll"},
             {plat::media::AuthorizationStatus::Authorized, "denied", "No access permission to Location Service"},
         }) {
        SCOPED_TRACE(c.message);
        plat::Value config;
        config["locationMode"] = c.locationMode;
        // Configuration and photo status are both set before open(), so that the new picker meets
        // them from the start.
        home.writeConfig(config);
        plat::media::PhotoLibrary::sharedPhotoLibrary().setAuthorizationStatusForTesting(c.photos);
        open();
        // Compares the whole list of alerts, so a second alert would fail the test as well.
        EXPECT_EQ(driver.alerts(), (std::vector<plat::ui::testing::ShownAlert>{{"Error", c.message, {"OK"}}}));
        EXPECT_EQ(rowTexts(), std::vector<std::string>{"No Photos"});
        driver.tapRow(list->tableView(), {0, 0});
        clock.advance(1);
        EXPECT_EQ(picker->topViewController(), list);              // nothing opened
        ASSERT_TRUE(list->navigationItem().rightBarButtonItem());  // the phone can still leave
        // The picker is cancelled while the alert is still up, so the alert must not keep it from
        // closing.
        list->navigationItem().rightBarButtonItem()->tap();
        clock.advance(1);
        EXPECT_FALSE(pickerShown());
        // Clears the alert, or the next case would find two where it expects one.
        driver.tapAlertButton("OK");
        clock.advance(0);
    }
}

TEST_F(AlbumPickerTest, APadShowsNoCancelButtons) {
    // Replaces the phone idiom pinned by the fixture's constructor, and does so before open()
    // creates the picker. The constructor pins the phone again for the next test.
    plat::DeviceInfo::shared().pinIdiom(plat::UserInterfaceIdiom::pad);
    open();
    EXPECT_FALSE(list->navigationItem().rightBarButtonItem());
    auto grid = openAlbum(3);
    ASSERT_TRUE(grid);
    EXPECT_FALSE(grid->navigationItem().rightBarButtonItem());
}

}  // namespace
