// The Photos-framework picker from its storyboard: what a tap reports for "All Photos" and for an
// album, how the grid prepares thumbnails while it scrolls, how it follows library changes, new
// albums, and a tap on a photo added after the grid was opened.

#include "app/photos/AAPLAssetGridViewController.h"
#include "app/photos/AAPLGridViewCell.h"
#include "app/photos/AAPLRootListViewController.h"
#include "app/photos/RXImagePickerStoryboard.h"
#include "app/photos/tests/PhotoPickerFixture.h"
#include "platform/foundation/Log.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationItem.h"

#include <map>
#include <set>

namespace {

using plat::ui::IndexPath;
using plat::ui::Rect;
namespace fs = std::filesystem;

// Reads the file system's own clock, so the result can go to last_write_time without conversion.
fs::file_time_type photosPickerHoursAgo(int hours) {
    return fs::file_time_type::clock::now() - std::chrono::hours(hours);
}

class PhotosPickerTest : public PhotoPickerFixture {
protected:
    // Photos dated by EXIF and by file time, and an album "Trip" of three photos and a movie.
    void writeDatedLibrary() {
        writePhoto(root / "old.jpg", 1);
        writePhoto(root / "mid.jpg", 2);
        // The EXIF years 2001 and 2005 lie on either side of the 2003 file time given to
        // undated.jpg below. The order old, undated, mid therefore comes out only if both kinds of
        // date are compared on one scale.
        run({"exiftool", "-q", "-overwrite_original", "-DateTimeOriginal=2001:01:01 10:00:00",
             (root / "old.jpg").string(), "-execute", "-q", "-overwrite_original",
             "-DateTimeOriginal=2005:01:01 10:00:00", (root / "mid.jpg").string()});
        writePhoto(root / "undated.jpg", 3);
        run({"touch", "-d", "2003-01-01 10:00:00", (root / "undated.jpg").string()});
        writeAlbum("Trip", 3);
        // Gives 9, 8 and 7 hours ago, so the album's photos are newer than the three above and
        // follow each other in name order.
        for (int i = 1; i <= 3; ++i) {
            fs::last_write_time(root / "Trip" / ("photo-0" + std::to_string(i) + ".jpg"), photosPickerHoursAgo(10 - i));
        }
        writeMovie(root / "Trip" / "clip.mov");
    }
    // Builds a new picker and replaces `navigation` and `list`, so a test can call it again once a
    // tap or Cancel has closed the last one. Grids opened earlier belong to the old picker.
    void open() {
        registerRXImagePickerStoryboard();
        navigation = std::dynamic_pointer_cast<plat::ui::NavigationController>(
            plat::ui::Storyboard::storyboardWithName(kRXImagePickerStoryboardName)->instantiateInitialViewController());
        ASSERT_TRUE(navigation);
        list = std::dynamic_pointer_cast<AAPLRootListViewController>(navigation->topViewController());
        ASSERT_TRUE(list);
        list->setPickerDelegate(delegate);
        present(navigation);
    }
    // The clock moves on so that the push has finished before the top controller is read. The
    // result is null if that controller is not a grid, which is why callers assert it.
    std::shared_ptr<AAPLAssetGridViewController> openRow(const IndexPath& path) {
        driver.tapRow(list->tableView(), path);
        clock.advance(1);
        return std::dynamic_pointer_cast<AAPLAssetGridViewController>(navigation->topViewController());
    }
    void tapItem(const std::shared_ptr<AAPLAssetGridViewController>& grid, long item) {
        driver.tapItem(grid->collectionView(), {0, item});
        clock.advance(1);
    }
    // Every configuration of a cell bumps its tag: the sum counts what the grid asked for.
    static long tagSum(const std::shared_ptr<AAPLAssetGridViewController>& grid) {
        // Only visible cells count, so two sums can be compared only while the same part of the
        // grid is on screen.
        long sum = 0;
        for (const auto& cell : grid->collectionView()->visibleCells()) {
            sum += cell->tag();
        }
        return sum;
    }
    void rescan() {
        EXPECT_TRUE(plat::media::PhotoLibrary::sharedPhotoLibrary().rescan());
        clock.advance(0);
    }
    bool pickerShown() const { return presenter->presentedViewController() != nullptr; }

    std::shared_ptr<plat::ui::NavigationController> navigation;
    std::shared_ptr<AAPLRootListViewController> list;
};

// Opens the picker three times, for "All Photos", for the album and for Cancel. The delegate's
// record is kept across them, hence one selection after the first tap and two after the second.
TEST_F(PhotosPickerTest, ATapReportsTheListTheGridWasOpenedWith) {
    writeDatedLibrary();
    open();
    auto table = list->tableView();
    // "All Photos" is alone in section 0 and the albums follow in section 1, so {1, 0} means the
    // first album throughout these tests.
    EXPECT_EQ(table->numberOfSections(), 2);
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 0})->textLabel()->text(), "All Photos");
    EXPECT_EQ(table->cellForRowAtIndexPath({1, 0})->textLabel()->text(), "Trip");
    EXPECT_EQ(list->collectionsLocalizedTitles(), std::vector<std::string>{"Albums"});
    ASSERT_TRUE(list->navigationItem().rightBarButtonItem());  // Cancel, on a phone

    auto all = openRow({0, 0});
    ASSERT_TRUE(all);
    EXPECT_FALSE(all->assetCollection());
    EXPECT_FALSE(all->navigationItem().rightBarButtonItem());
    tapItem(all, 2);
    ASSERT_EQ(delegate->selections.size(), 1u);
    // Pictures only, oldest first: clip.mov is left out, and the tapped item 2 is mid.jpg.
    EXPECT_EQ(delegate->selections[0].identifiers,
              (std::vector<std::string>{"old.jpg", "undated.jpg", "mid.jpg", "Trip/photo-01.jpg", "Trip/photo-02.jpg",
                                        "Trip/photo-03.jpg"}));
    EXPECT_EQ(delegate->selections[0].index, 2);
    EXPECT_EQ(delegate->selections[0].url, std::nullopt);
    // The report must come after the picker has gone, so that the receiver can present something
    // of its own.
    EXPECT_FALSE(delegate->selections[0].stillShowing);
    EXPECT_FALSE(pickerShown());

    open();
    auto trip = openRow({1, 0});
    ASSERT_TRUE(trip);
    EXPECT_EQ(trip->assetCollection()->localizedTitle, "Trip");
    tapItem(trip, 1);
    ASSERT_EQ(delegate->selections.size(), 2u);
    EXPECT_EQ(
        delegate->selections[1].identifiers,
        (std::vector<std::string>{"Trip/clip.mov", "Trip/photo-01.jpg", "Trip/photo-02.jpg", "Trip/photo-03.jpg"}));
    EXPECT_EQ(delegate->selections[1].index, 1);

    open();
    list->navigationItem().rightBarButtonItem()->tap();
    clock.advance(1);
    EXPECT_EQ(delegate->cancels, 1);
    EXPECT_FALSE(delegate->cancelWhileShowing);
    EXPECT_FALSE(pickerShown());
}

TEST_F(PhotosPickerTest, APadHasNoCancelButton) {
    // Pinned before open(), so that the list is built for a pad.
    plat::DeviceInfo::shared().pinIdiom(plat::UserInterfaceIdiom::pad);
    writePhoto(root / "a.jpg");
    open();
    EXPECT_FALSE(list->navigationItem().rightBarButtonItem());
}

// The grid keeps thumbnails ready for a window two screens high, from half a screen above the
// visible part to half a screen below. The test checks that small scrolls leave this window alone,
// that larger ones exchange only the strips at its ends, and that a long jump gives a whole new
// window.
TEST_F(PhotosPickerTest, CachingFollowsTheScrollByStrips) {
    writePhoto(root / "Big" / "big-0000.jpg");
    for (int i = 1; i < 1000; ++i) {
        char name[32];
        // Padding to four digits makes name order equal number order, so big-0000 is the first
        // item and big-0999 the last, as the final checks expect.
        std::snprintf(name, sizeof name, "big-%04d.jpg", i);
        fs::copy_file(root / "Big" / "big-0000.jpg", root / "Big" / name);
    }
    open();
    auto grid = openRow({1, 0});
    ASSERT_TRUE(grid);
    auto collection = grid->collectionView();
    ASSERT_EQ(collection->numberOfItemsInSection(0), 1000);
    const double height = collection->bounds().height();
    auto cached = [&] { return grid->imageManager()->cachedAssetIdentifiers(); };
    // The identifiers of the items a strip of the content touches.
    auto itemsIn = [&](double top, double bottom) {
        std::set<std::string> ids;
        for (long i = 0; i < 1000; ++i) {
            if (collection->frameForItemAtIndexPath({0, i}).intersects(
                    Rect(0, top, collection->bounds().width(), bottom - top))) {
                ids.insert(grid->assetsFetchResults().objectAtIndex(i)->localIdentifier);
            }
        }
        return ids;
    };
    auto top = [&] { return collection->contentOffset().y; };
    // With a height of 600 and an offset of 0, the window runs from -300 to 900.
    EXPECT_EQ(cached(), itemsIn(top() - height / 2, top() + height * 1.5));

    auto before = cached();
    auto window = grid->previousPreheatRect();
    // A quarter of a height is too little to move the window, so neither the cache nor the
    // rectangle may change.
    collection->setContentOffset({0, top() + height / 4});
    EXPECT_EQ(cached(), before);
    EXPECT_EQ(grid->previousPreheatRect(), window);

    // Half a height at a time: the strip below comes in, the strip above goes out.
    for (int step = 0; step < 3; ++step) {
        SCOPED_TRACE(step);
        before = cached();
        window = grid->previousPreheatRect();
        // The window starts half a height above the offset it was made for, so this lies half a
        // height further on. With a height of 600, a window from -300 to 900 gives the offset 300
        // and a new window from 0 to 1200: 900 to 1200 comes in and -300 to 0 goes out.
        collection->setContentOffset({0, window.y() + height});
        auto coming = itemsIn(window.maxY(), window.maxY() + height / 2);
        auto going = itemsIn(window.y(), window.y() + height / 2);
        ASSERT_FALSE(coming.empty());
        // Built from the strips and not from the whole new window: a row that straddles the edge
        // of the outgoing strip is dropped although part of it still lies inside.
        std::set<std::string> expected = before;
        expected.insert(coming.begin(), coming.end());
        for (const auto& id : going) {
            expected.erase(id);
        }
        EXPECT_EQ(cached(), expected);
        EXPECT_EQ(grid->previousPreheatRect().y(), window.y() + height / 2);
        // The first outgoing strip lies above the content and holds no items, so only the last
        // step has to show that something really left.
        if (step == 2) {
            EXPECT_FALSE(going.empty());
        }
    }

    collection->setContentOffset({0, collection->contentSize().height - height});
    EXPECT_EQ(cached(), itemsIn(top() - height / 2, top() + height * 1.5));
    EXPECT_FALSE(cached().count("Big/big-0000.jpg"));
    EXPECT_TRUE(cached().count("Big/big-0999.jpg"));
}

TEST_F(PhotosPickerTest, LibraryChangesUpdateOnlyWhatChanged) {
    writeDatedLibrary();
    open();
    auto trip = openRow({1, 0});
    ASSERT_TRUE(trip);
    auto collection = trip->collectionView();
    // Items 0 to 3 are clip, photo-01, photo-02 and photo-03, so this is the cell of photo-02.
    auto item2 = collection->cellForItemAtIndexPath({0, 2});
    long sum = tagSum(trip);

    // A copied-in file: one item asked for, the others moved along.
    fs::copy_file(root / "Trip" / "photo-01.jpg", root / "Trip" / "photo-01b.jpg");
    rescan();
    clock.advance(1);
    EXPECT_EQ(collection->numberOfItemsInSection(0), 5);
    EXPECT_EQ(tagSum(trip), sum + 1);
    EXPECT_EQ(collection->cellForItemAtIndexPath({0, 3}), item2);
    EXPECT_EQ(trip->imageManager()->cachedAssetIdentifiers().size(), 0u);  // reset after a change

    // A rewritten file: that item alone.
    sum = tagSum(trip);
    auto rewritten = collection->cellForItemAtIndexPath({0, 4});
    long rewrittenTag = rewritten->tag();
    writePhoto(root / "Trip" / "photo-03.jpg", 9);
    // The file was dated 7 hours ago; the new time marks it as changed.
    fs::last_write_time(root / "Trip" / "photo-03.jpg", photosPickerHoursAgo(0));
    rescan();
    clock.advance(1);
    EXPECT_EQ(tagSum(trip), sum + 1);
    auto now = collection->cellForItemAtIndexPath({0, 4});
    // The update may bring another cell or configure the same one again, so either counts.
    EXPECT_TRUE(now != rewritten || now->tag() != rewrittenTag);  // asked for again

    // In "All Photos" a re-dated file changes its place: the whole grid again.
    navigation->popViewControllerAnimated(false);
    clock.advance(1);
    auto all = openRow({0, 0});
    ASSERT_TRUE(all);
    sum = tagSum(all);
    auto shown = static_cast<long>(all->collectionView()->visibleCells().size());
    // Moving from 2003 to 2010 puts undated.jpg behind mid.jpg of 2005, from index 1 to 2. Each
    // visible cell is then configured once more, which adds `shown` to the sum.
    run({"touch", "-d", "2010-01-01 10:00:00", (root / "undated.jpg").string()});
    rescan();
    clock.advance(1);
    EXPECT_EQ(all->assetsFetchResults().objectAtIndex(2)->localIdentifier, "undated.jpg");
    EXPECT_EQ(tagSum(all), sum + shown);
}

TEST_F(PhotosPickerTest, ALateThumbnailForAReusedCellIsDropped) {
    writeDatedLibrary();
    open();
    auto all = openRow({0, 0});
    ASSERT_TRUE(all);
    for (const auto& cell : all->collectionView()->visibleCells()) {
        EXPECT_TRUE(std::static_pointer_cast<AAPLGridViewCell>(cell)->thumbnailImage());
    }
    // Asks for the thumbnails again, but the answers wait for the clock. The loop can thus empty
    // the cells and change their tags first, and answers meant for the old tags must then leave
    // the cells empty.
    all->collectionView()->reloadData();
    for (const auto& cell : all->collectionView()->visibleCells()) {
        std::static_pointer_cast<AAPLGridViewCell>(cell)->setThumbnailImage(nullptr);
        cell->setTag(cell->tag() + 1);  // as when a cell is configured for another item meanwhile
    }
    clock.advance(0);
    for (const auto& cell : all->collectionView()->visibleCells()) {
        EXPECT_FALSE(std::static_pointer_cast<AAPLGridViewCell>(cell)->thumbnailImage());
    }
}

TEST_F(PhotosPickerTest, NewAlbumsAreMadeFromSafeNamesOnly) {
    writePhoto(root / "a.jpg");
    open();
    plat::LogCapture log;
    // The first name must succeed without a log line. The second would lead out of the library
    // folder, so it must create nothing and leave the single line counted below.
    for (const std::string& name : {"Trips", "../x"}) {
        list->navigationItem().leftBarButtonItem()->tap();
        clock.advance(1);
        auto alert = driver.alertController();
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert->title(), "New Album");
        EXPECT_EQ(alert->textFields().at(0)->placeholder(), "Album Name");
        ASSERT_TRUE(driver.typeIntoAlertField(0, name));
        ASSERT_TRUE(driver.tapAlertAction("Create"));
        clock.advance(1);
    }
    EXPECT_TRUE(fs::is_directory(root / "Trips"));
    EXPECT_FALSE(fs::exists(home.path() / "x"));
    ASSERT_EQ(log.lines().size(), 1u);
    // Searching backwards from position 0 can match only at the start, so this tests the prefix
    // and leaves the rest of the message open.
    EXPECT_EQ(log.lines()[0].rfind("Error creating album: ", 0), 0u) << log.lines()[0];
    // The list follows the library: the new album is listed.
    EXPECT_EQ(list->tableView()->cellForRowAtIndexPath({1, 0})->textLabel()->text(), "Trips");
}

TEST_F(PhotosPickerTest, APhotoAddedAfterOpeningIsReportedAtItsPlaceInAFreshFetch) {
    writeDatedLibrary();
    open();
    auto trip = openRow({1, 0});
    ASSERT_TRUE(trip);
    // Sorts after clip.mov and before photo-01, so it takes index 1. In the list's older fetch of
    // four, index 1 is still photo-01, so a report made from that would name the wrong photo.
    fs::copy_file(root / "Trip" / "photo-01.jpg", root / "Trip" / "photo-00.jpg");
    rescan();
    clock.advance(1);
    ASSERT_EQ(trip->assetsFetchResults().count(), 5);
    EXPECT_EQ(list->fetchResults().count(), 4);  // the list keeps what it opened with
    tapItem(trip, 1);
    ASSERT_EQ(delegate->selections.size(), 1u);
    EXPECT_EQ(delegate->selections[0].index, 1);
    EXPECT_EQ(delegate->selections[0].identifiers.at(1), "Trip/photo-00.jpg");
    EXPECT_EQ(delegate->selections[0].identifiers.size(), 5u);

    // A tap whose object is missing closes without a report.
    open();
    plat::NotificationCenter::defaultCenter().post(kRXThumbnailImageViewDidsingleTappedNotification);
    clock.advance(1);
    EXPECT_FALSE(pickerShown());
    EXPECT_EQ(delegate->selections.size(), 1u);
}

TEST_F(PhotosPickerTest, TheGridsAddButtonSavesAPictureIntoItsAlbum) {
    writeDatedLibrary();
    open();
    auto trip = openRow({1, 0});
    ASSERT_TRUE(trip);
    EXPECT_FALSE(trip->addButton());
    // Called directly, as the grid has no button to tap.
    trip->handleAddButtonItem();
    clock.advance(1);
    EXPECT_EQ(trip->assetsFetchResults().count(), 5);
    auto added =
        plat::media::PhotoLibrary::sharedPhotoLibrary().fetchAssetsWithMediaType(plat::media::AssetMediaType::Image);
    // The library starts with six pictures, three in the root and three in the album; the movie is
    // not counted. The handler adds two files, which makes eight, while the album itself grows
    // only from four items to five.
    EXPECT_EQ(added.count(), 8);  // one in the root, one in the album
}

}  // namespace
