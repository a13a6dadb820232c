/*
 * Builds a small photo library from real files in a test home and checks what the platform makes
 * of it: albums, ordered assets, pictures, changes, refusals and the older and picker-style ways
 * in. The fixture makes the files anew for each of its tests and resets the shared PhotoLibrary
 * before and after, because that object outlives a single test. Tests about changes edit the
 * folder, have it scanned and then read what an observer recorded. Where a ManualClock is in use,
 * queued answers arrive during clock.advance(0), so checks on them must come after that call. The
 * two tests without one wait in real time for the background work.
 */
#include "platform/core/ManualClock.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/RunLoop.h"
#include "platform/foundation/Paths.h"
#include "platform/media/AssetsLibrary.h"
#include "platform/media/ImageManager.h"
#include "platform/media/PhotoLibrary.h"
#include "platform/media/PhotoLibraryWatcher.h"
#include "platform/media/SavedPhotosAlbum.h"
#include "platform/ui/ImagePickerAssetList.h"
#include "platform/ui/ImagePickerController.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "tests/support/Subprocess.h"
#include "tests/support/TestHome.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace {

using namespace plat::media;
using plat::ui::ImagePickerController;
using plat::ui::ImagePickerControllerDelegate;
using plat::ui::kUTTypeImage;
using plat::ui::kUTTypeMovie;
using plat::ui::PickedMedia;
namespace fs = std::filesystem;

// ASSERT_EQ leaves only this helper, so SetUp goes on to its next step after a failed tool. The
// fatal failure is still recorded, and gtest then skips the test body.
void run(const std::vector<std::string>& argv) {
    auto result = support::runProcess(argv);
    ASSERT_EQ(result.exitCode, 0) << argv.front() << ": " << result.err;
}

// A larger number means an older file. Each call reads the clock afresh, but whole hours between
// files keep their order certain.
void setTime(const fs::path& file, int hoursAgo) {
    fs::last_write_time(file, fs::file_time_type::clock::now() - std::chrono::hours(hoursAgo));
}

// Keeps every change it is told about. Changes arrive on a background queue: the test reads
// them under the same lock.
class ChangeRecorder : public PhotoLibraryChangeObserver {
public:
    // The result passed in is the baseline: the first change is measured against it.
    explicit ChangeRecorder(FetchResult<PhotoAsset> watched) : m_watched(std::move(watched)) {}
    // Every call is counted, but details are kept only when the change touches the watched result.
    // The baseline then moves on to the result after the change, so the indexes of the next change
    // refer to the list as this one left it.
    void photoLibraryDidChange(const PhotoLibraryChange& change) override {
        std::lock_guard guard(m_lock);
        ++m_changes;
        if (auto details = change.changeDetailsForFetchResult(m_watched)) {
            m_watched = details->fetchResultAfterChanges;
            m_details.push_back(*details);
        }
    }
    int changes() const {
        std::lock_guard guard(m_lock);
        return m_changes;
    }
    // Returns a copy made under the lock, so the caller can go on reading it while further changes
    // arrive.
    std::vector<FetchResultChangeDetails<PhotoAsset>> details() const {
        std::lock_guard guard(m_lock);
        return m_details;
    }

private:
    // Mutable because the const readers have to lock it too.
    mutable std::mutex m_lock;
    FetchResult<PhotoAsset> m_watched;
    int m_changes = 0;
    std::vector<FetchResultChangeDetails<PhotoAsset>> m_details;
};

// A library made with convert, exiftool and ffmpeg: three photos in the root, one tagged
// orientation 6 with an original date older than every file, and an album "Trip" of 17 photos
// and a movie.
class PhotoLibraryTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = home.path() / "Pictures";
        // Creates Pictures as well, as the parent of Trip.
        fs::create_directories(root / "Trip");
        // A second folder whose name begins with a dot; it must not turn up as an album.
        fs::create_directories(root / ".thumbnails");
        run({"convert", "-size", "64x48", "xc:blue", (root / "a.jpg").string()});
        fs::copy_file(root / "a.jpg", root / "b.jpg");
        run({"convert", "-size", "64x48", "gradient:red-white", (root / "tagged.jpg").string()});
        // The # makes exiftool take 6 as the raw number instead of a printed name. The tool
        // rewrites the file, which is one reason the file times are set only at the end.
        run({"exiftool", "-q", "-overwrite_original", "-DateTimeOriginal=2001:02:03 04:05:06", "-Orientation#=6",
             (root / "tagged.jpg").string()});
        // Two-digit numbers make file-name order equal number order. The times run from 99 hours
        // ago for photo-01 to 83 for photo-17, so ordering by age gives the same sequence.
        for (int i = 1; i <= 17; ++i) {
            auto name = "photo-" + std::string(i < 10 ? "0" : "") + std::to_string(i) + ".jpg";
            fs::copy_file(root / "a.jpg", root / "Trip" / name);
            setTime(root / "Trip" / name, 100 - i);
        }
        // Ten frames a second for one second gives the 10 frames that the picker test looks for.
        run({"ffmpeg", "-v", "error", "-f", "lavfi", "-i", "testsrc=size=64x48:rate=10", "-t", "1",
             (root / "Trip" / "movie.mov").string()});
        // Both copies hold real JPEG data, so only their names can keep them out of the library.
        fs::copy_file(root / "a.jpg", root / ".hidden.jpg");
        fs::copy_file(root / "a.jpg", root / "notes.txt");
        // Copying gives a file a fresh time, so these are set after all the copying. The tagged
        // photo gets the newest file time of the three but carries the oldest original date, which
        // shows whether the tag wins over the file.
        setTime(root / "a.jpg", 10);
        setTime(root / "b.jpg", 5);
        setTime(root / "tagged.jpg", 1);
        PhotoLibrary::resetForTesting();
    }
    // Runs while home still exists, since gtest destroys the fixture only after TearDown.
    void TearDown() override { PhotoLibrary::resetForTesting(); }

    // Members are built in the order they are declared, so the test home exists before the shared
    // library is first asked for below.
    TestHome home;
    fs::path root;
    // Bound before SetUp runs and used after its reset, so resetForTesting has to leave the same
    // object in place.
    PhotoLibrary& library = PhotoLibrary::sharedPhotoLibrary();
};

// Follows the whole reading path: folders become albums, files become ordered assets, and one
// tagged asset becomes pictures at several sizes.
TEST_F(PhotoLibraryTest, AlbumsAssetsAndPicturesFromTheFolders) {
    auto albums = library.fetchAlbums();
    ASSERT_EQ(albums.count(), 1);
    EXPECT_EQ(albums.objectAtIndex(0)->localizedTitle, "Trip");
    EXPECT_EQ(albums.objectAtIndex(0)->url().absoluteString(), "library://group/Trip");

    auto trip = library.fetchAssetsInAssetCollection(*albums.objectAtIndex(0));
    // 17 photos and the movie.
    ASSERT_EQ(trip.count(), 18);
    EXPECT_EQ(trip.objectAtIndex(0)->localIdentifier, "Trip/movie.mov");  // file-name order
    EXPECT_EQ(trip.objectAtIndex(0)->mediaType, AssetMediaType::Video);
    // The movie is at 0, so photo-NN sits at index NN. The slash inside the identifier is written
    // as %2F, which keeps the identifier a single part of the URL.
    EXPECT_EQ(trip.objectAtIndex(17)->url().absoluteString(), "library://asset/Trip%2Fphoto-17.jpg");

    // Across folders the order is by creation date, not by name: the 3 root photos and the 17 in
    // Trip give 20, from the 2001 tag through photo-01 to photo-17, then a.jpg at 10 hours and
    // b.jpg at 5.
    auto photos = library.fetchAssetsWithMediaType(AssetMediaType::Image);
    ASSERT_EQ(photos.count(), 20);  // the hidden file and the text file are no assets
    std::vector<std::string> first;
    for (long i = 0; i < 4; ++i) {
        first.push_back(photos.objectAtIndex(i)->localIdentifier);
    }
    EXPECT_EQ(first,
              (std::vector<std::string>{"tagged.jpg", "Trip/photo-01.jpg", "Trip/photo-02.jpg", "Trip/photo-03.jpg"}));
    EXPECT_EQ(photos.objectAtIndex(19)->localIdentifier, "b.jpg");  // the newest file
    // The tag names no time zone; the expected seconds since 1970 read it as UTC.
    EXPECT_EQ(photos.objectAtIndex(0)->creationDate, 981173106.0);  // 2001-02-03 04:05:06 UTC
    PhotoAsset missing;
    missing.localIdentifier = "missing.jpg";
    EXPECT_EQ(photos.indexOfObject(missing), FetchResult<PhotoAsset>::kNotFound);

    const auto& tagged = *photos.objectAtIndex(0);
    // At the maximum size the picture keeps its stored 64x48 pixels and only reports that it must
    // be turned.
    auto full = ImageManager::imageForAsset(tagged, kMaximumSize, ImageContentMode::AspectFit);
    ASSERT_TRUE(full);
    EXPECT_EQ(full->orientation(), plat::ImageOrientation::Right);
    EXPECT_EQ(full->width(), 64);
    // With a finite size the turn is applied to the pixels: 64x48 becomes 48x64 and the
    // orientation becomes Up. The picture already fits in 1024x768 and is not enlarged. Turning it
    // clockwise brings the stored bottom left corner to the top left, which the pixel check relies
    // on.
    auto screen = ImageManager::imageForAsset(tagged, {1024, 768}, ImageContentMode::AspectFit);
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->orientation(), plat::ImageOrientation::Up);
    EXPECT_EQ(screen->width(), 48);
    EXPECT_EQ(screen->height(), 64);
    // The stored left column (red end of the gradient) is the upright top row.
    EXPECT_EQ(screen->pixel(0, 0), full->pixel(0, full->height() - 1));
    // Filling scales the upright 48x64 by the larger of 24/48 and 24/64, so by 0.5, to 24x32. The
    // excess height is kept, not cropped; fitting would have used 0.375 and given 18x24.
    auto thumb = ImageManager::imageForAsset(tagged, {24, 24}, ImageContentMode::AspectFill);
    ASSERT_TRUE(thumb);
    EXPECT_EQ(thumb->width(), 24);
    EXPECT_EQ(thumb->height(), 32);
    // Requested thumbnails are kept in the caches, one file per picture version and size.
    auto cached = ImageManager::thumbnailCacheFile(tagged, {24, 24}, ImageContentMode::AspectFill);
    // Neither working out the file name nor the direct imageForAsset call above writes the file.
    EXPECT_FALSE(fs::exists(cached));
    std::vector<plat::Image> answers;
    // The first round has to create the cache file; the second runs with the file in place and
    // must give the same picture. The requests are synchronous, so each answer is in before the
    // next line.
    for (int i = 0; i < 2; ++i) {
        ImageManager::defaultManager().requestImageForAsset(tagged, {24, 24}, ImageContentMode::AspectFill,
                                                            {.synchronous = true}, [&](std::optional<plat::Image> r) {
                                                                ASSERT_TRUE(r);
                                                                answers.push_back(*r);
                                                            });
        EXPECT_TRUE(fs::exists(cached));
        EXPECT_EQ(cached.parent_path(), plat::paths::caches() / "thumbnails");
    }
    // The ASSERT inside the callback leaves only the callback, so a missing answer has to be
    // caught here before answers[1] is read.
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[1].pixel(3, 5), thumb->pixel(3, 5));
    // A picture modified one second later maps to another cache file, so an edit cannot be
    // answered with the old thumbnail.
    PhotoAsset edited = tagged;
    edited.modificationDate += 1;
    EXPECT_NE(ImageManager::thumbnailCacheFile(edited, {24, 24}, ImageContentMode::AspectFill), cached);
    // A movie yields no still picture, even at the maximum size.
    EXPECT_FALSE(ImageManager::imageForAsset(*trip.objectAtIndex(0), kMaximumSize, ImageContentMode::AspectFit));
}

// Each round edits the folder, rescans and advances the clock by nothing, which delivers the
// queued change without moving time. The rounds build on each other: the indexes of the second
// count in the list that the first produced.
TEST_F(PhotoLibraryTest, ChangesToAnAlbumReachItsObserverAsIndexes) {
    plat::testing::ManualClock clock;
    auto trip = library.fetchAssetsInAssetCollection(*library.fetchAlbums().objectAtIndex(0));
    auto observer = std::make_shared<ChangeRecorder>(trip);
    library.registerChangeObserver(observer);

    // Sorts directly after photo-08.jpg, because a dot comes before the letter b.
    fs::copy_file(root / "a.jpg", root / "Trip" / "photo-08b.jpg");
    EXPECT_TRUE(library.rescan());
    // The result tells whether anything differed. A scan that finds nothing also sends nothing,
    // hence the single change counted below.
    EXPECT_FALSE(library.rescan());  // nothing new
    clock.advance(0);
    ASSERT_EQ(observer->changes(), 1);
    ASSERT_EQ(observer->details().size(), 1u);
    const auto added = observer->details()[0];
    EXPECT_TRUE(added.hasIncrementalChanges);
    EXPECT_EQ(added.insertedIndexes, std::set<long>{9});  // after movie.mov and photo-01…08
    EXPECT_TRUE(added.removedIndexes.empty());
    EXPECT_TRUE(added.changedIndexes.empty());
    EXPECT_FALSE(added.hasMoves);

    fs::remove(root / "Trip" / "photo-02.jpg");
    fs::remove(root / "Trip" / "photo-17.jpg");
    fs::remove(root / "b.jpg");
    library.rescan();
    clock.advance(0);
    const auto removal = observer->details();
    ASSERT_EQ(removal.size(), 2u);
    // Removed indexes count in the list before the removal: movie at 0, photo-02 at 2, and
    // photo-17 at 18 because photo-08b pushed it back by one. The b.jpg deleted in the same round
    // lies outside the album and leaves no trace here.
    EXPECT_EQ(removal[1].removedIndexes, (std::set<long>{2, 18}));
    EXPECT_TRUE(removal[1].insertedIndexes.empty());
    // 19 assets before the round, less the two removed from the album.
    EXPECT_EQ(removal[1].fetchResultAfterChanges.count(), 17);

    fs::remove(root / "a.jpg");  // outside the album: a change, but no details for it
    library.rescan();
    clock.advance(0);
    EXPECT_EQ(observer->changes(), 3);
    EXPECT_EQ(observer->details().size(), 2u);
    // The shared library lives on after this test, so the observer is taken off it.
    library.unregisterChangeObserver(observer);
}

// Two changes in a row reach an observer one after the other, in order: told at once, an
// observer that applies the later change first and the earlier one after it ends with the
// earlier library. The first call holds on until the second one starts, or a second passes.
TEST_F(PhotoLibraryTest, ChangesReachAnObserverOneAtATimeInOrder) {
    // Counts the calls that are inside at the same moment. Waiting on the condition gives up the
    // lock, so a second call delivered too early can enter, raise m_inside to 2 and be noticed.
    class SlowObserver : public PhotoLibraryChangeObserver {
    public:
        void photoLibraryDidChange(const PhotoLibraryChange& change) override {
            std::unique_lock lock(m_lock);
            ++m_inside;
            m_overlapped = m_overlapped || m_inside > 1;
            // The number of saved photos identifies the change: 3 in the root at first, 4 after
            // c.jpg and 5 after d.jpg.
            m_seen.push_back(change.after().savedPhotos.size());
            m_changed.notify_all();
            // Only the first call waits. With correct delivery nothing can wake it, so it uses up
            // the full second and a passing test takes about that long.
            if (m_seen.size() == 1) {
                m_changed.wait_for(lock, std::chrono::seconds(1), [&] { return m_seen.size() > 1; });
            }
            --m_inside;
        }
        std::vector<size_t> seen() const {
            std::lock_guard lock(m_lock);
            return m_seen;
        }
        bool overlapped() const {
            std::lock_guard lock(m_lock);
            return m_overlapped;
        }

    private:
        mutable std::mutex m_lock;
        std::condition_variable m_changed;
        int m_inside = 0;
        bool m_overlapped = false;
        std::vector<size_t> m_seen;
    };
    auto observer = std::make_shared<SlowObserver>();
    library.registerChangeObserver(observer);
    // No ManualClock here: an overlap can only show when changes are delivered on a real
    // background queue. The second scan follows at once, while the first change may still be in
    // the observer.
    fs::copy_file(root / "a.jpg", root / "c.jpg");
    ASSERT_TRUE(library.rescan());
    fs::copy_file(root / "a.jpg", root / "d.jpg");
    ASSERT_TRUE(library.rescan());
    ASSERT_TRUE(plat::testing::waitUntil([&] { return observer->seen().size() == 2; }));
    EXPECT_FALSE(observer->overlapped());
    EXPECT_EQ(observer->seen(), (std::vector<size_t>{4, 5}));
    library.unregisterChangeObserver(observer);
}

// Names and identifiers that would lead out of the library folder, or hide inside it, must fail
// without touching the disk.
TEST_F(PhotoLibraryTest, UnsafeNamesAndIdentifiersAreRefused) {
    // The last name is given its length of 5 because the string would otherwise end at the zero
    // byte and become the acceptable name nul.
    for (const std::string& name :
         std::vector<std::string>{"", "..", ".hidden", "a/b", "../Outside", std::string("nul\0x", 5)}) {
        plat::Error error;
        EXPECT_FALSE(library.createAlbum(name, &error)) << name;
        EXPECT_EQ(error.domain, "plat.media.PhotoLibrary");
    }
    // The place that ../Outside would reach from Pictures.
    EXPECT_FALSE(fs::exists(home.path() / "Outside"));
    // The last identifier holds its slash as %2F, so it shows its climb out of the folder only
    // once decoded. The second starts in a real album and climbs out from there.
    for (const std::string id : {"../config.json", "Trip/../../config.json", "/etc/passwd", "library://asset/..%2Fx"}) {
        EXPECT_EQ(library.assetWithIdentifier(id), nullptr) << id;
    }
    // The URL form and the plain relative path are both accepted for the same photo.
    ASSERT_TRUE(library.assetWithIdentifier("library://asset/Trip%2Fphoto-03.jpg"));
    EXPECT_EQ(library.assetWithIdentifier("Trip/photo-03.jpg")->mediaType, AssetMediaType::Image);
}

// Changes made through the library must show on disk and in later fetches without an explicit
// rescan by the caller.
TEST_F(PhotoLibraryTest, AppChangesMakeFoldersAndFiles) {
    ASSERT_TRUE(library.createAlbum("New Album"));
    EXPECT_TRUE(fs::is_directory(root / "New Album"));
    EXPECT_FALSE(library.createAlbum("New Album"));  // exists already

    auto id = library.createAssetFromImage(plat::Image(40, 30));
    ASSERT_TRUE(id);
    EXPECT_EQ(fs::path(*id).extension(), ".png");
    auto asset = library.assetWithIdentifier(*id);
    ASSERT_TRUE(asset);
    auto albums = library.fetchAlbums();
    ASSERT_EQ(albums.count(), 2);
    // New Album sorts before Trip and is therefore at index 0.
    EXPECT_TRUE(library.addAssetToAlbum(*asset, *albums.objectAtIndex(0)));
    EXPECT_EQ(library.fetchAssetsInAssetCollection(*albums.objectAtIndex(0)).count(), 1);
    EXPECT_TRUE(fs::exists(root / *id));  // a copy: the original stays
}

// Groups come one by one, and a null group marks the end. Nothing may be called before the main
// queue runs, so the caller's variables are still untouched right after the request.
TEST_F(PhotoLibraryTest, AssetsLibraryListsSavedPhotosThenAlbumsOnTheMainQueue) {
    plat::testing::ManualClock clock;
    std::vector<std::string> groups;
    bool ended = false;
    AssetsLibrary::sharedLibrary().enumerateGroupsWithTypes(
        AssetsGroupAll,
        [&](std::shared_ptr<AssetsGroup> group, bool&) {
            EXPECT_TRUE(plat::RunLoop::isMainThread());
            // The end marker has to be handled before group is used below.
            if (!group) {
                ended = true;
                return;
            }
            // The filter applies to the count: Trip reports 17, not 18, since the movie is left
            // out.
            group->setAssetsFilter(AssetsFilter::AllPhotos);
            groups.push_back(group->name() + " (" + std::to_string(group->numberOfAssets()) + ")");
        },
        [](const plat::Error&) { ADD_FAILURE(); });
    EXPECT_TRUE(groups.empty());  // answered later
    clock.advance(0);
    EXPECT_EQ(groups, (std::vector<std::string>{"Saved Photos (3)", "Trip (17)"}));
    EXPECT_TRUE(ended);

    // With access denied the failure callback must answer instead, and the group callback must not
    // run even for the end marker.
    library.setAuthorizationStatusForTesting(AuthorizationStatus::Denied);
    long code = 0;
    AssetsLibrary::sharedLibrary().enumerateGroupsWithTypes(
        AssetsGroupAll, [](std::shared_ptr<AssetsGroup>, bool&) { ADD_FAILURE(); },
        [&](const plat::Error& error) { code = error.code; });
    clock.advance(0);
    EXPECT_EQ(code, -3311);
}

TEST_F(PhotoLibraryTest, ChangesPostTheLibraryNotificationOnceOnTheMainQueue) {
    plat::testing::ManualClock clock;
    // Reads the library before the save, so the new picture counts as a difference from this
    // state.
    library.currentSnapshot();
    int posted = 0;
    auto token = plat::NotificationCenter::defaultCenter().addObserver(ALAssetsLibraryChangedNotification, nullptr,
                                                                       [&](const plat::Notification&) {
                                                                           EXPECT_TRUE(plat::RunLoop::isMainThread());
                                                                           ++posted;
                                                                       });
    bool saved = false;
    // saved starts out false, so a callback that never comes fails the test just as an error does.
    writeImageToSavedPhotosAlbum(plat::Image(30, 20), [&](const std::optional<plat::Error>& error) { saved = !error; });
    clock.advance(0);
    plat::NotificationCenter::defaultCenter().removeObserver(token);
    EXPECT_TRUE(saved);
    EXPECT_EQ(posted, 1);
    // The new file has the latest date and so comes last. It is saved as .jpg, whereas
    // createAssetFromImage makes a .png.
    auto roll = library.fetchAssetsWithMediaType(AssetMediaType::Image);
    EXPECT_EQ(fs::path(roll.objectAtIndex(roll.count() - 1)->localIdentifier).extension(), ".jpg");
}

// With the real clock: a file copied into an album reaches an observer once, after the pause
// that gathers the folder's events.
TEST_F(PhotoLibraryTest, WatcherRescansOnceAfterChangesSettle) {
    auto trip = library.fetchAssetsInAssetCollection(*library.fetchAlbums().objectAtIndex(0));
    auto observer = std::make_shared<ChangeRecorder>(trip);
    library.registerChangeObserver(observer);
    // Started after the observer is registered, so no change can slip by before anyone listens.
    auto watcher = PhotoLibraryWatcher::start();
    ASSERT_TRUE(watcher);

    fs::copy_file(root / "a.jpg", root / "Trip" / "photo-00.jpg");
    fs::copy_file(root / "a.jpg", root / "Trip" / "photo-99.jpg");
    ASSERT_TRUE(plat::testing::waitUntil([&] { return observer->changes() > 0; }));
    // The condition is never true, so this simply lets 0.4 seconds pass in which a wrongly sent
    // second change would arrive.
    plat::testing::waitUntil([] { return false; }, 0.4);
    EXPECT_EQ(observer->changes(), 1);
    const auto details = observer->details();
    ASSERT_EQ(details.size(), 1u);
    // Indexes count in the list after the change: photo-00 follows the movie at 1, the 17 older
    // photos move to 2 through 18, and photo-99 ends up at 19.
    EXPECT_EQ(details[0].insertedIndexes, (std::set<long>{1, 19}));
    library.unregisterChangeObserver(observer);
}

// Needs no lock, unlike ChangeRecorder, because the picker calls it before the pick or cancel call
// returns. It copies the info, so the test can look at it after the callback.
class PickRecorder : public ImagePickerControllerDelegate {
public:
    void imagePickerControllerDidFinishPickingMediaWithInfo(ImagePickerController&, const PickedMedia& info) override {
        picked.push_back(info);
    }
    void imagePickerControllerDidCancel(ImagePickerController&) override { ++cancels; }
    std::vector<PickedMedia> picked;
    int cancels = 0;
};

// codec, frame count and duration as ffprobe reads them.
std::string probe(const fs::path& movie) {
    // Counting frames makes ffprobe read through the whole stream instead of trusting a number in
    // the header.
    auto result =
        support::runProcess({"ffprobe", "-v", "error", "-select_streams", "v:0", "-count_frames", "-show_entries",
                             "stream=codec_name,nb_read_frames:format=duration", "-of", "csv=p=0", movie.string()});
    // A function that returns a value cannot use ASSERT, so a failed probe still returns whatever
    // was printed.
    EXPECT_EQ(result.exitCode, 0) << result.err;
    return result.out;
}

// A movie is handed over as a file of its own in the temporary folder, a picture as an image in
// memory. Both calls reach the delegate in the order of the picks.
TEST_F(PhotoLibraryTest, PickerHandsOverPicturesAndACopyOfTheMovie) {
    auto picker = ImagePickerController::create();
    auto delegate = std::make_shared<PickRecorder>();
    picker->setDelegate(delegate);
    EXPECT_EQ(picker->offeredAssets().size(), 20u);  // pictures only by default
    // An asset whose type is not offered cannot be picked, even by its exact identifier.
    EXPECT_FALSE(picker->pickAssetWithIdentifier("Trip/movie.mov"));
    picker->setMediaTypes({kUTTypeImage, kUTTypeMovie});

    ASSERT_TRUE(picker->pickAssetWithIdentifier("Trip/movie.mov"));
    ASSERT_TRUE(picker->pickAssetWithIdentifier("tagged.jpg"));
    ASSERT_EQ(delegate->picked.size(), 2u);
    const auto& movie = delegate->picked[0];
    EXPECT_EQ(movie.mediaType, kUTTypeMovie);
    ASSERT_TRUE(movie.mediaURL);
    fs::path copy = movie.mediaURL->path();
    EXPECT_EQ(copy.parent_path(), plat::paths::temporary());
    EXPECT_EQ(copy.extension(), ".mov");
    // Searching backwards from position 0 can match only there, so this asks whether the name
    // starts with the prefix.
    EXPECT_EQ(copy.stem().string().rfind("trim.", 0), 0u);
    auto source = probe(root / "Trip" / "movie.mov");
    // Also keeps the next check meaningful: two failed probes would both be empty and compare
    // equal.
    EXPECT_NE(source.find(",10\n"), std::string::npos) << source;  // codec, 10 frames; then the duration
    EXPECT_EQ(probe(copy), source);
    // The reference names the asset in the library, while mediaURL above names the copy.
    EXPECT_EQ(movie.referenceURL->absoluteString(), "library://asset/Trip%2Fmovie.mov");

    const auto& picture = delegate->picked[1];
    EXPECT_EQ(picture.mediaType, kUTTypeImage);
    ASSERT_TRUE(picture.originalImage);
    // The picture is handed over unturned with its orientation, as at the maximum size.
    EXPECT_EQ(picture.originalImage->orientation(), plat::ImageOrientation::Right);

    picker->cancel();
    EXPECT_EQ(delegate->cancels, 1);
}

TEST_F(PhotoLibraryTest, PickerListsTheOfferedAssetsAndATapPicksOne) {
    auto picker = ImagePickerController::create();
    auto delegate = std::make_shared<PickRecorder>();
    picker->setDelegate(delegate);
    picker->setMediaTypes({kUTTypeMovie});
    auto list = std::dynamic_pointer_cast<plat::ui::ImagePickerAssetList>(picker->topViewController());
    ASSERT_TRUE(list);
    // No screen shows the list here, so the test makes the calls a screen would, in the same
    // order, before it reads any rows.
    list->view();
    list->viewWillAppear(false);
    const auto& table = list->tableView();
    ASSERT_EQ(table->numberOfRowsInSection(0), 1);
    const auto row = plat::ui::IndexPath::forRow(0, 0);
    EXPECT_EQ(table->cellForRowAtIndexPath(row)->textLabel()->text(), "Trip/movie.mov");
    // Position in the table less the scroll offset gives where the row appears; the first row must
    // not start underneath the navigation bar.
    EXPECT_GE(table->rectForRowAtIndexPath(row).origin.y - table->contentOffset().y, plat::ui::NavigationBar::kHeight);

    table->tapRow(row);
    ASSERT_EQ(delegate->picked.size(), 1u);
    EXPECT_EQ(delegate->picked[0].mediaType, kUTTypeMovie);
    EXPECT_EQ(delegate->picked[0].referenceURL->absoluteString(), "library://asset/Trip%2Fmovie.mov");

    picker->setMediaTypes({kUTTypeImage});
    // New media types reach the rows when the list appears again.
    list->viewWillAppear(false);
    EXPECT_EQ(table->numberOfRowsInSection(0), 20);
}

}  // namespace
