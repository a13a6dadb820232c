// The Dropbox list against the fake Dropbox service through the real client: the walk into nine
// sections, refreshes, the mirror and its revision file, downloads that outlive a reload or are
// cancelled, what a tap opens, unlinking, and hostile paths from the service.

#include "app/documents/ZKDocumentViewController.h"
#include "app/documents/ZKDropboxDocListViewController.h"
#include "app/documents/tests/DocumentScreensFixture.h"
#include "app/media/ZKMediaPlayerViewController.h"
#include "app/photos/ZKPhotoViewerController.h"
#include "app/receivers/DiscoveryNotices.h"
#include "app/shell/ZKAppDelegate.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/Settings.h"
#include "platform/graphics/JpegCodec.h"
#include "platform/services/DropboxSession.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/RefreshControl.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "tests/support/Subprocess.h"
#include "tests/support/app/ContrastCheck.h"
#include "tests/support/app/DropboxSignIn.h"
#include "tests/support/peers/FakeDropbox.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using plat::services::DropboxSession;
using plat::testing::waitUntil;

// Gathers the full path of each file and folder below root, at any depth; root itself is not in
// the set. The iterator is built without an error code, so it throws when root does not exist, and
// callers must wait until the folder has been made.
std::set<std::string> dropboxWalkTree(const fs::path& root) {
    std::set<std::string> found;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        found.insert(entry.path().string());
    }
    return found;
}

// Each test gets its own fake service, sign-in helper and home folder. The helpers read the
// screen's state through its public methods and the service's recorded requests, so a test can
// check both what the list shows and what it asked for.
class DropboxDocumentList : public DocumentScreensFixture {
protected:
    // The tests push the list by its storyboard identifier, so the storyboard has to be registered
    // before a test body runs.
    DropboxDocumentList() { ZKDropboxDocListViewController::registerStoryboard(); }
    ~DropboxDocumentList() override {
        transmitter->forgetBlocks();  // a player's playback never ended
    }

    // The ASSERT macros work only in functions returning void, which is why linking and waiting
    // are helpers of their own. A failure here ends the helper, not its caller: openListed() still
    // goes on to push the list.
    void link() { ASSERT_TRUE(signIn.link()); }
    // Links, opens the list and waits for the whole walk.
    std::shared_ptr<ZKDropboxDocListViewController> openListed() {
        link();
        auto list = push<ZKDropboxDocListViewController>(ZKDropboxDocListViewController::kStoryboardIdentifier);
        waitForWalk(*list);
        return list;
    }
    // A walk counts as over when the account and the root's hash are known, no folder is pending
    // and the client has no request open. An empty directorySet alone would not do, as it could
    // also mean that the root has not answered yet.
    static void waitForWalk(ZKDropboxDocListViewController& list) {
        ASSERT_TRUE(waitUntil([&] {
            return list.accountInfo() && list.filesHash() && list.directorySet().empty() &&
                   list.restClient()->requestCount() == 0;
        }));
    }
    // The folders whose listing was asked for, sorted ("" for the root).
    std::vector<std::string> listedFolders() const {
        std::vector<std::string> folders;
        for (const auto& request : dropbox.service().requestsTo("/2/files/list_folder")) {
            auto argument = plat::parseJson(request.body, false);
            // A body that does not parse shows up as "?", so it makes the comparison fail instead
            // of being passed over.
            folders.push_back(argument ? (*argument)["path"].asString() : "?");
        }
        // Sorting frees the tests from the order in which folders were asked for. Duplicates are
        // kept on purpose: a folder listed twice appears twice, as the root does after a refresh.
        std::sort(folders.begin(), folders.end());
        return folders;
    }
    size_t downloadRequests() const { return dropbox.service().requestsTo("/2/files/download").size(); }
    // Keeps the order of the rows, unsorted, so that comparing the result also checks how the
    // section is ordered.
    static std::vector<std::string> paths(const ZKDropboxDocListViewController& list, long section) {
        std::vector<std::string> found;
        for (const auto& entry : list.listForSection(section)) {
            found.push_back(entry.path);
        }
        return found;
    }
    // Searches the sections afresh on each call, so it finds a file whose row has moved since the
    // last reload. A path that is not listed records a failure without stopping the test, and the
    // caller gets a default index path.
    static plat::ui::IndexPath rowOf(const ZKDropboxDocListViewController& list, const std::string& path) {
        for (long section = 0; section < ZKDropboxDocListViewController::kSectionCount; ++section) {
            const auto& entries = list.listForSection(section);
            for (size_t row = 0; row < entries.size(); ++row) {
                if (entries[row].path == path) {
                    return plat::ui::IndexPath::forRow(long(row), section);
                }
            }
        }
        ADD_FAILURE() << path << " is not listed";
        return {};
    }
    // Calls the table's delegate method directly, so the row need not be scrolled into view.
    void tap(ZKDropboxDocListViewController& list, const std::string& path) {
        list.tableViewDidSelectRowAtIndexPath(*list.tableView(), rowOf(list, path));
    }
    std::shared_ptr<plat::ui::ProgressHUD> navigationHUD() const {
        return plat::ui::ProgressHUD::HUDForView(navigation->view());
    }
    // Empty while another screen is on top, and also when the viewer has no URL yet, so tests can
    // poll it until a download has led to an opened document.
    std::optional<plat::URL> openedDocument() const {
        auto viewer = std::dynamic_pointer_cast<ZKDocumentViewController>(navigation->topViewController());
        return viewer ? viewer->docURL() : std::nullopt;
    }
    static fs::path mirrorRoot() { return plat::paths::applicationSupport() / "RootMirror" / "dbid:AAtestuser"; }
    // Sits beside the mirror folder and not inside it, so walking mirrorRoot() never counts it
    // among the mirrored files.
    static fs::path revisionFile() {
        return plat::paths::applicationSupport() / "RootMirror" / "dbid:AAtestuser.plist";
    }

    // Static because it runs in the initializer of the dropbox member, while the fixture is still
    // being built.
    static support::FakeDropbox::Options dropboxOptions() {
        support::FakeDropbox::Options options;
        // The 60 pictures of the thumbnail test do not fit in one page of 50, so that listing
        // takes more than one page.
        options.pageSize = 50;
        options.thumbnailsAreFiles = true;
        return options;
    }

    // Declared before signIn, which is given a reference to it: members are built in this order
    // and destroyed in reverse, so the service outlives the helper that uses it.
    support::FakeDropbox dropbox{dropboxOptions()};
    support::DropboxSignIn signIn{home, dropbox, driver, ZKAppDelegate::create()};
};

plat::Data dropboxBytes(const std::string& text) {
    return plat::Data(text.begin(), text.end());
}

}  // namespace

TEST_F(DropboxDocumentList, WalksEveryFolderIntoNineSectionsByKind) {
    // The mix covers upper-case extensions (n.XLSX, d.PNG), two extensions for one section (mp4
    // and mkv), files at three depths, and notes.txt, which belongs to no section and must not
    // appear.
    const std::vector<std::string> files = {"/b/deep/m.mp4", "/b/r.key",   "/b/q.numbers", "/b/p.pages",
                                            "/b/o.pptx",     "/b/n.XLSX",  "/a/c.docx",    "/a/d.PNG",
                                            "/root.pdf",     "/notes.txt", "/z.jpg",       "/b/deep/v.mkv"};
    for (const auto& file : files) {
        dropbox.putFile(file, dropboxBytes("bytes of " + file));
    }
    auto list = openListed();
    auto& table = *list->tableView();

    // One entry per section, in table order. /z.jpg stands before /a/d.PNG although it sorts after
    // it by name: the root's files come ahead of those found deeper in the walk.
    const std::vector<std::vector<std::string>> expected = {
        {"/root.pdf"}, {"/a/c.docx"},          {"/b/n.XLSX"},
        {"/b/o.pptx"}, {"/b/p.pages"},         {"/b/q.numbers"},
        {"/b/r.key"},  {"/z.jpg", "/a/d.PNG"}, {"/b/deep/m.mp4", "/b/deep/v.mkv"}};
    const std::vector<std::string> titles = {"PDF",         "Microsoft Word", "Microsoft Excel", "Microsoft PowerPoint",
                                             "Apple Pages", "Apple Numbers",  "Apple Keynotes",  "Image",
                                             "Video"};
    // Fatal, because the loop below asks for sections 0 to 8 and would make no sense with another
    // count.
    ASSERT_EQ(list->numberOfSectionsInTableView(table), 9);
    for (long section = 0; section < 9; ++section) {
        SCOPED_TRACE(section);
        EXPECT_EQ(list->tableViewTitleForHeaderInSection(table, section), titles[size_t(section)]);
        EXPECT_EQ(paths(*list, section), expected[size_t(section)]);
    }
    auto cell = list->tableViewCellForRowAtIndexPath(table, rowOf(*list, "/a/c.docx"));
    EXPECT_EQ(cell->textLabel()->text(), "c.docx");
    EXPECT_EQ(cell->detailTextLabel()->text(), "/a/c.docx");
    // One listing per folder.
    const std::vector<std::string> folders = {"", "/a", "/b", "/b/deep"};
    EXPECT_EQ(listedFolders(), folders);
    // Nothing has been tapped yet, so the walk itself must have made the mirror's folders.
    EXPECT_TRUE(fs::is_directory(mirrorRoot() / "b" / "deep"));
    EXPECT_EQ(list->navigationItem().title(), "Dropbox(Test User)");
}

// Empty sections keep their header; a refresh during the walk asks nothing; a failed folder no
// longer blocks refreshes; an unchanged root keeps the lists.
TEST_F(DropboxDocumentList, RefreshesOnlyBetweenWalks) {
    dropbox.putFile("/a/x.pdf", dropboxBytes("x"));
    dropbox.putFile("/b/y.pdf", dropboxBytes("y"));
    // The failure and the hold are set before the list is pushed, because its appearance starts
    // the walk.
    dropbox.failListing("/b");
    dropbox.holdFolderListings(true);
    link();
    auto list = push<ZKDropboxDocListViewController>(ZKDropboxDocListViewController::kStoryboardIdentifier);
    // Three requests are the root, /a and /b. The root's answer gets through despite the hold,
    // since the names of the other two can only come from it; their own answers are held, which
    // freezes the walk halfway.
    ASSERT_TRUE(waitUntil([&] { return listedFolders().size() == 3; }));
    EXPECT_EQ(list->directorySet(), (std::set<std::string>{"/a", "/b"}));
    // Asked in the middle of the walk, this must send nothing: the listing count below is still
    // three once the walk is over.
    list->reloadMetaData();
    dropbox.holdFolderListings(false);
    dropbox.releaseHeldListings();
    waitForWalk(*list);
    EXPECT_EQ(listedFolders(), (std::vector<std::string>{"", "/a", "/b"}));
    // /b/y.pdf is absent because the listing of /b failed; the file from /a is kept all the same.
    EXPECT_EQ(paths(*list, 0), std::vector<std::string>{"/a/x.pdf"});
    EXPECT_EQ(list->tableViewTitleForHeaderInSection(*list->tableView(), 6), "Apple Keynotes");
    EXPECT_EQ(list->tableViewNumberOfRowsInSection(*list->tableView(), 6), 0);

    // /b would answer now, so a second walk would bring in /b/y.pdf. Its absence at the end shows
    // that the unchanged root stopped the refresh there.
    dropbox.failListing("/b", false);
    list->reloadMetaData();
    // The results of the first walk could satisfy waitForWalk() at once, so the refresh's own
    // request, the fourth listing, is awaited first.
    ASSERT_TRUE(waitUntil([&] { return listedFolders().size() == 4; }));
    waitForWalk(*list);
    // The root is unchanged: nothing is walked again and the lists stay.
    EXPECT_EQ(listedFolders(), (std::vector<std::string>{"", "", "/a", "/b"}));
    EXPECT_EQ(paths(*list, 0), std::vector<std::string>{"/a/x.pdf"});
    EXPECT_FALSE(list->tableView()->refreshControl()->isRefreshing());
}

TEST_F(DropboxDocumentList, AMirroredFileOpensAtOnceUntilItsRevisionChanges) {
    dropbox.putFile("/r.pdf", dropboxBytes("first"));
    auto list = openListed();
    tap(*list, "/r.pdf");
    EXPECT_EQ(navigationHUD()->labelText(), "Loading...r.pdf");
    ASSERT_TRUE(waitUntil([&] { return openedDocument().has_value(); }));
    EXPECT_EQ(openedDocument()->path(), (mirrorRoot() / "r.pdf").string());
    navigation->popViewControllerAnimated(false);
    clock.advance(1);

    // Counts requests of every kind, so the second opening may not even ask the service for the
    // file's revision.
    const auto before = dropbox.service().requests().size();
    tap(*list, "/r.pdf");
    // Checked without waiting: a mirrored file of unchanged revision has to open within the tap
    // itself.
    ASSERT_TRUE(openedDocument().has_value());
    EXPECT_EQ(dropbox.service().requests().size(), before);
    navigation->popViewControllerAnimated(false);
    clock.advance(1);

    dropbox.putFile("/r.pdf", dropboxBytes("second version"));
    list->reloadMetaData();
    waitForWalk(*list);
    // Read after the refresh, so it is the revision of the second version; the revision file is
    // compared with it at the end.
    const auto newRev = list->listForSection(0)[0].rev;
    // Holding the download keeps the progress display up long enough to inspect. Some progress is
    // still reported, so the test can see it rise above 0 while no document is open.
    dropbox.holdDownloads(true);
    tap(*list, "/r.pdf");
    auto hud = navigationHUD();
    ASSERT_TRUE(hud);
    EXPECT_EQ(hud->labelText(), "The file has been modified on Dropbox. Loading new revision...");
    EXPECT_EQ(hud->mode(), plat::ui::ProgressHUDMode::AnnularDeterminate);
    ASSERT_TRUE(waitUntil([&] { return hud->progress() > 0; }));
    EXPECT_FALSE(openedDocument());
    dropbox.releaseHeldDownloads();
    ASSERT_TRUE(waitUntil([&] { return openedDocument().has_value(); }));
    EXPECT_EQ(plat::files::readFile(mirrorRoot() / "r.pdf"), dropboxBytes("second version"));
    clock.advance(1);
    EXPECT_FALSE(navigationHUD());

    // The file is read by the external plistutil tool, which must be installed, to show that a
    // program other than this one can parse it.
    auto plist = support::runProcess({"plistutil", "-i", revisionFile().string(), "-f", "xml"});
    ASSERT_EQ(plist.exitCode, 0) << plist.err;
    auto revisions = plat::PropertyList::read(dropboxBytes(plist.out));
    ASSERT_TRUE(revisions) << plist.out;
    // Both sides are written as JSON and compared whole: the file must hold the one entry for
    // /r.pdf with the new revision, and neither the old revision nor other paths.
    EXPECT_EQ(plat::writeJson(*revisions),
              plat::writeJson(plat::parseJson("{\"/r.pdf\": \"" + newRev + "\"}").value()));
}

// Downloads find their file again after the rows moved; a cancelled one leaves nothing.
TEST_F(DropboxDocumentList, DownloadsFollowTheirFileAndCancelsLeaveNothing) {
    dropbox.putFile("/m.pdf", dropboxBytes("the bytes of m"));
    dropbox.putFile("/n.pdf", dropboxBytes("the bytes of n"));
    auto list = openListed();
    dropbox.holdDownloads(true);
    tap(*list, "/m.pdf");
    ASSERT_TRUE(waitUntil([&] { return navigationHUD() && navigationHUD()->progress() > 0; }));
    dropbox.putFile("/a.pdf", dropboxBytes("the bytes of a"));
    list->reloadMetaData();
    waitForWalk(*list);
    // /a.pdf sorts ahead of /m.pdf and pushes it from row 0 to row 1. The download began at row 0,
    // so finishing by row number would open or mark the wrong file.
    ASSERT_EQ(rowOf(*list, "/m.pdf").row, 1);
    dropbox.releaseHeldDownloads();
    ASSERT_TRUE(waitUntil([&] { return openedDocument().has_value(); }));
    EXPECT_EQ(openedDocument()->path(), (mirrorRoot() / "m.pdf").string());
    auto& table = *list->tableView();
    EXPECT_EQ(list->tableViewCellForRowAtIndexPath(table, rowOf(*list, "/m.pdf"))->accessoryType(),
              plat::ui::TableViewCellAccessoryType::Checkmark);
    EXPECT_EQ(list->tableViewCellForRowAtIndexPath(table, rowOf(*list, "/a.pdf"))->accessoryType(),
              plat::ui::TableViewCellAccessoryType::None);
    navigation->popViewControllerAnimated(false);
    clock.advance(1);

    tap(*list, "/n.pdf");
    ASSERT_TRUE(waitUntil([&] { return navigationHUD() && navigationHUD()->progress() > 0; }));
    // Going to the background cancels the download of /n.pdf. The held bytes are released only
    // afterwards, to show that a late answer does not bring the file back.
    list->didEnterBackground();
    dropbox.releaseHeldDownloads();
    EXPECT_TRUE(list->downloadsInProgress().empty());
    const std::set<std::string> onlyTheFirst = {(mirrorRoot() / "m.pdf").string()};
    // The walk counts folders and files alike, so a partly written file left under another name
    // would fail this too. It is polled because the clean-up may take a moment.
    EXPECT_TRUE(waitUntil([&] { return dropboxWalkTree(mirrorRoot()) == onlyTheFirst; }));
    clock.advance(1);
    EXPECT_EQ(list->tableViewCellForRowAtIndexPath(table, rowOf(*list, "/n.pdf"))->accessoryType(),
              plat::ui::TableViewCellAccessoryType::None);
}

TEST_F(DropboxDocumentList, AVideoStreamsAndAnImageOpensInThePhotoViewer) {
    dropbox.putFile("/v/clip.mp4", dropboxBytes("movie"));
    // A real JPEG, since a picture that does not decode gives an alert and no viewer, as the next
    // test shows.
    dropbox.putFile("/pic.jpg", plat::encodeJPEG(plat::Image(4, 4), 0.9).value());
    auto list = openListed();
    // Taken after the walk has made its folders, so the later comparison shows only what tapping
    // the video adds, which must be nothing.
    const auto mirrored = dropboxWalkTree(mirrorRoot());
    tap(*list, "/v/clip.mp4");
    EXPECT_EQ(plat::ui::ProgressHUD::HUDForView(list->view())->labelText(), "Please wait...");
    // Accepts the sheet whether the list or its navigation controller presents it.
    auto presentedNow = [&] {
        auto shown = list->presentedViewController();
        return shown ? shown : navigation->presentedViewController();
    };
    ASSERT_TRUE(waitUntil([&] { return presentedNow() != nullptr; }));
    auto presented = std::dynamic_pointer_cast<plat::ui::NavigationController>(presentedNow());
    ASSERT_TRUE(presented);
    EXPECT_EQ(presented->modalPresentationStyle(), plat::ui::ModalPresentationStyle::FormSheet);
    auto player = std::dynamic_pointer_cast<ZKMediaPlayerViewController>(presented->topViewController());
    ASSERT_TRUE(player);
    // The player is given the service's temporary link and not a file in the mirror; together with
    // the zero downloads below, this shows that the video is streamed.
    EXPECT_EQ(player->mediaURL()->absoluteString(), dropbox.service().baseURL() + "/temporary/v/clip.mp4");
    EXPECT_EQ(player->webVideoURL(), player->mediaURL());
    EXPECT_TRUE(player->autoPlay());
    EXPECT_EQ(dropboxWalkTree(mirrorRoot()), mirrored);
    EXPECT_EQ(downloadRequests(), 0u);
    clock.advance(1);
    list->mediaPlayerViewControllerDidEnd(*player);
    clock.advance(1);
    EXPECT_FALSE(presentedNow());

    tap(*list, "/pic.jpg");
    ASSERT_TRUE(waitUntil([&] { return navigation->topViewController() != list; }));
    auto viewer = std::dynamic_pointer_cast<ZKPhotoViewerController>(navigation->topViewController());
    ASSERT_TRUE(viewer);
    EXPECT_TRUE(viewer->singleMode());
    EXPECT_FALSE(viewer->enableImagePicker());
    EXPECT_TRUE(viewer->images() && viewer->images()->size() == 1);
}

// A picture that does not decode is said on the list, where it was tapped, and opens nothing.
TEST_F(DropboxDocumentList, ABrokenPictureIsSaidAndOpensNothing) {
    dropbox.putFile("/bad.jpg", dropboxBytes("not a picture"));
    auto list = openListed();
    tap(*list, "/bad.jpg");
    ASSERT_TRUE(waitUntil([&] { return !driver.alerts().empty(); }));
    EXPECT_EQ(driver.alerts()[0].message,
              "\"bad.jpg\" cannot be shown: the file is damaged or is not what its name says.");
    EXPECT_EQ(navigation->topViewController(), list);
    // The broken picture must not reach the receiver either.
    EXPECT_TRUE(transmitter->calls("sendImageWithData").empty());
}

TEST_F(DropboxDocumentList, UnlinkingDeletesTheMirrorAndALaterTapDownloadsAgain) {
    dropbox.putFile("/u.pdf", dropboxBytes("u"));
    auto list = openListed();
    tap(*list, "/u.pdf");
    ASSERT_TRUE(waitUntil([&] { return openedDocument().has_value(); }));
    navigation->popViewControllerAnimated(false);
    clock.advance(1);
    // Makes the later check mean something: the revision file has to exist before unlinking can be
    // seen to delete it.
    ASSERT_TRUE(fs::exists(revisionFile()));

    // The same call does two things: while linked it unlinks, and while unlinked, as further down,
    // it starts a sign-in that approve() completes.
    list->toggleSettingView();
    EXPECT_FALSE(DropboxSession::sharedSession()->isLinked());
    EXPECT_FALSE(fs::exists(mirrorRoot()));
    EXPECT_FALSE(fs::exists(revisionFile()));
    EXPECT_EQ(list->tableViewNumberOfRowsInSection(*list->tableView(), 0), 0);
    EXPECT_EQ(list->navigationItem().title(), "Dropbox");

    list->toggleSettingView();
    ASSERT_EQ(signIn.approve(), 200);
    ASSERT_TRUE(waitUntil([&] { return list->filesHash().has_value(); }));
    waitForWalk(*list);
    const auto before = downloadRequests();
    tap(*list, "/u.pdf");
    ASSERT_TRUE(waitUntil([&] { return openedDocument().has_value(); }));
    // The file's revision has not changed, but its mirrored copy is gone, so exactly one new
    // download is needed.
    EXPECT_EQ(downloadRequests(), before + 1);
}

// Entries that would name a place outside the roots are neither listed nor made.
TEST_F(DropboxDocumentList, HostilePathsAreNotListedAndWriteNothing) {
    dropbox.putFile("/a/ok.pdf", dropboxBytes("ok"));
    // The first two climb above the root with "..", while "//" and "/./" would stay inside it.
    // They are refused as well, so a path with an empty or dot part is not listed at all.
    for (const auto& path : {"/../x.pdf", "/a/../../y.pdf", "/a//b.pdf", "/./c.pdf"}) {
        dropbox.listRawEntry("/", path);
    }
    // Comes in the listing of a subfolder, not the root, and as an image, which is why section 7
    // is checked as well as section 0.
    dropbox.listRawEntry("/a", "/a/../../../z.jpg");
    const auto before = dropboxWalkTree(home.path());
    auto list = openListed();
    EXPECT_EQ(paths(*list, 0), std::vector<std::string>{"/a/ok.pdf"});
    EXPECT_TRUE(list->listForSection(7).empty());
    const auto supportRoot = mirrorRoot().string();
    const auto cacheRoot = (plat::paths::caches() / "RootMirror" / "dbid:AAtestuser").string();
    for (const auto& path : dropboxWalkTree(home.path())) {
        if (before.count(path)) {
            continue;
        }
        // rfind(x, 0) == 0 means "starts with x". The first two tests accept paths below either
        // root, the last two accept their parent folders, such as RootMirror, made on the way. The
        // revision file passes too, as its name is the mirror folder's name plus ".plist".
        const bool underRoots = path.rfind(supportRoot, 0) == 0 || path.rfind(cacheRoot, 0) == 0 ||
                                supportRoot.rfind(path, 0) == 0 || cacheRoot.rfind(path, 0) == 0;
        EXPECT_TRUE(underRoots) << path;
    }
}

// Thumbnails come only for rows shown while the table rests, and one that arrives after its row
// left stays in the cache and shows when the row comes back.
TEST_F(DropboxDocumentList, ThumbnailsLoadForRowsShownAtRest) {
    const auto jpeg = plat::encodeJPEG(plat::Image(4, 4), 0.9).value();
    for (int i = 0; i < 60; ++i) {
        // Numbering from 100 gives names of equal length, /p100.jpg to /p159.jpg, so sorting by
        // name keeps them in number order.
        dropbox.putFile("/p" + std::to_string(100 + i) + ".jpg", jpeg);
    }
    auto list = openListed();
    auto table = list->tableView();
    // The path of each thumbnail request is in a header, not in the body as for folder listings.
    auto thumbnailed = [&] {
        std::set<std::string> paths;
        for (const auto& request : dropbox.service().requestsTo("/2/files/get_thumbnail_v2")) {
            auto argument = plat::parseJson(request.header("Dropbox-API-Arg").value_or(""), false);
            paths.insert(argument ? (*argument)["resource"]["path"].asString() : "?");
        }
        return paths;
    };
    // The first rows asked for their thumbnails as the list came; they answer after the rows left.
    const auto bounds = table->bounds();
    // The offset at which the last row meets the lower edge of the table: the content's height
    // less the visible height.
    const double bottom = table->contentSize().height - bounds.size.height;
    table->setContentOffset({0, bottom});
    ASSERT_TRUE(waitUntil([&] { return list->downloadsInProgress().empty(); }));
    const auto asked = thumbnailed();
    EXPECT_TRUE(asked.count("/p100.jpg"));
    EXPECT_TRUE(asked.count("/p159.jpg"));
    // Number 130 lies in the middle, passed over by the jump from the first screen to the last, so
    // it was never on show.
    EXPECT_FALSE(asked.count("/p130.jpg"));
    const auto firstThumbnail = plat::paths::caches() / "RootMirror" / "dbid:AAtestuser" / "p100.jpg";
    EXPECT_TRUE(fs::exists(firstThumbnail));
    // Thumbnails are kept in the caches folder, apart from the mirror, which holds the downloaded
    // files themselves.
    EXPECT_FALSE(fs::exists(mirrorRoot() / "p100.jpg"));

    // A fling back up: the rows that pass while it moves ask for nothing; those it stops on do.
    const auto shown = table->bounds();
    const double x = shown.size.width / 2;
    // The finger moves down, from 120 below the visible top to 40 above the visible bottom, which
    // scrolls the content back towards the first rows. The points include the scroll offset
    // because they are in the table's own coordinates.
    driver.drag(table, {x, shown.origin.y + 120}, {x, shown.origin.y + shown.size.height - 40}, true, 6);
    // Without this the drag might have stopped dead, and the rows passing during a fling would not
    // be tested.
    ASSERT_TRUE(table->isDecelerating());
    clock.advance(5);
    ASSERT_FALSE(table->isDecelerating());
    ASSERT_TRUE(waitUntil([&] { return list->downloadsInProgress().empty(); }));
    // What may have been asked for by now: the earlier pictures plus those of the rows on which
    // the fling came to rest.
    auto expected = asked;
    for (const auto& path : table->indexPathsForVisibleRows()) {
        expected.insert(list->listForSection(path.section)[size_t(path.row)].path);
    }
    EXPECT_EQ(thumbnailed(), expected);
    // If the expected set held all 60 pictures, the equality above could not show that the rows
    // passed on the way were skipped.
    EXPECT_LT(expected.size(), 60u);

    // Back at the top the kept thumbnail shows without a new request.
    table->setContentOffset({0, 0});
    EXPECT_EQ(thumbnailed(), expected);
    auto cell = table->cellForRowAtIndexPath(rowOf(*list, "/p100.jpg"));
    ASSERT_TRUE(cell);
    EXPECT_NE(cell->imageView()->image(), plat::ui::imageNamed("Placeholder"));
    // The stored pictures are 4 by 4, so this width ties the image shown to the thumbnail.
    EXPECT_EQ(cell->imageView()->image()->width(), 4);
}

TEST_F(DropboxDocumentList, AFirstAppearanceWhileNotLinkedStartsTheSignIn) {
    push<ZKDropboxDocListViewController>(ZKDropboxDocListViewController::kStoryboardIdentifier);
    ASSERT_FALSE(driver.openedURLs().empty());
    // Compares only the start of the address, up to the "?", as the query that follows is not
    // under test.
    EXPECT_EQ(driver.openedURLs().back().rfind(dropbox.service().baseURL() + "/oauth2/authorize?", 0), 0u);
}

// Without the app's key, missing or empty, the service is off: the screen says it is not set up,
// in words a person can read, and neither its appearance nor its gear starts a sign-in.
TEST_F(DropboxDocumentList, WithoutTheKeyTheScreenSaysItIsNotSetUpAndStartsNothing) {
    // The cast gives both elements the type const char*, which the braced list needs to deduce its
    // type. Null stands for a missing key, "" for an empty one.
    for (const auto* key : {static_cast<const char*>(nullptr), ""}) {
        SCOPED_TRACE(key ? "empty key" : "no key");
        auto settings = dropbox.settings();
        settings.removeMember("dropboxAppKey");
        if (key) {
            settings["dropboxAppKey"] = key;
        }
        home.writeConfig(settings);
        const auto& read = plat::Settings::shared();
        // The session is replaced after the changed settings are written and before the list is
        // pushed, so the list meets a session made without a usable key.
        DropboxSession::setSharedSession(
            DropboxSession::create(read.dropboxAppKey(), read.dropboxAppSecret(), "dropbox"));

        auto list = push<ZKDropboxDocListViewController>(ZKDropboxDocListViewController::kStoryboardIdentifier);
        ASSERT_TRUE(list);
        // Compares the whole list of alerts, so a second alert would fail the test. This holds in
        // the second round too, where the alert dismissed in the first must no longer be counted.
        EXPECT_EQ(driver.alerts(),
                  (std::vector<plat::ui::testing::ShownAlert>{
                      {"Setting missing",
                       DiscoveryNotices::missingSettingMessage("dropboxAppKey", plat::Settings::defaultFile().string()),
                       {"OK"}}}));
        ASSERT_TRUE(driver.tapAlertButton("OK"));
        driver.tapNavigationItem(navigation, list->settingButtonItem());
        clock.advance(1);
        EXPECT_TRUE(driver.openedURLs().empty()) << "a sign-in was started";
        // Not nine empty sections as for an empty account: no headers are shown, only the notice
        // in the table's background.
        EXPECT_EQ(list->tableView()->numberOfSections(), 0);

        auto notice = std::dynamic_pointer_cast<plat::ui::Label>(list->tableView()->backgroundView());
        ASSERT_TRUE(notice);
        EXPECT_EQ(notice->text().rfind("Dropbox is not set up.", 0), 0u);
        clock.advance(1);
        const auto findings = support::measureContrast(*notice, window->snapshot());
        // Ensures that the notice's text really was measured; with no findings the check for
        // unreadable ones would pass without having looked at anything.
        ASSERT_EQ(findings.size(), 1u);
        EXPECT_EQ(support::unreadable(findings), "");

        // Takes this round's list off the stack, so the next round starts with a new one making
        // its first appearance.
        navigation->popToRootViewControllerAnimated(false);
        clock.advance(1);
    }
}
