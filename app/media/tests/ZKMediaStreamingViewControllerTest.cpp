// The media list over a Documents folder and a photo library made under the test's home: rows
// against each kind of connected receiver (the scripted transmitter), the movie picker on a pad
// and on a phone, saving a picked movie under typed names, deleting, and the comparison page.

#include "app/media/ZKMediaPlayerViewController.h"
#include "app/media/ZKMediaStreamingViewController.h"
#include "app/media/ZKStreamViewControllerBase.h"
#include "app/receivers/ZKChromecastDevice.h"
#include "app/receivers/ZKDemoDevice.h"
#include "app/receivers/ZKDemoDeviceScanner.h"
#include "app/receivers/ZKDeviceController.h"
#include "app/receivers/ZKScreenDevice.h"
#include "app/sending/ZKDemoDataTransmitter.h"
#include "app/shell/ZKAppDelegate.h"
#include "app/shell/ZKLumoraEntryStoryboards.h"
#include "app/shell/ZKLumoraGridEntryViewController.h"
#include "platform/core/ManualClock.h"
#include "platform/foundation/DeviceInfo.h"
#include "platform/foundation/Paths.h"
#include "platform/media/PhotoLibrary.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Driver.h"
#include "platform/ui/ImagePickerController.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Nib.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/Window.h"
#include "platform/web/FakeWeb.h"
#include "tests/support/TestHome.h"
#include "tests/support/TestMovie.h"
#include "tests/support/app/ContrastCheck.h"
#include "tests/support/app/CoveredControls.h"
#include "tests/support/app/ScriptedTransmitter.h"
#include "tests/support/app/SelectedReceiver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using plat::ui::testing::ShownAlert;

// Parent folders are made first because an ofstream does not create them. The single byte is no
// real media, so tests built on this rest on names and extensions alone. The temporary stream
// closes at the end of its statement, so the file is complete on return.
void touchFile(const fs::path& file) {
    fs::create_directories(file.parent_path());
    std::ofstream(file) << "x";
}

// Reads one level only and keeps hidden names. The iterator gives no fixed order, so the names are
// sorted by byte value: ".._up.mov" comes before "DefaultName-1.mov", that before
// "DefaultName.mov" ('-' sorts before '.'), and lower case comes last. Expected lists must be
// written in that order.
std::vector<std::string> documentNames() {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(plat::paths::documents())) {
        names.push_back(entry.path().filename().string());
    }
    std::ranges::sort(names);
    return names;
}

class MediaStreamingList : public ::testing::Test {
protected:
    // The pad is the default. A phone test must call pin() again before open(), because open()
    // sizes the window from the pinned screen and does so only once.
    MediaStreamingList() { pin(plat::UserInterfaceIdiom::pad); }
    // Order matters here: the screens leave the window first, then the transmitter drops the
    // blocks it holds, then the clock runs on so that delayed work falls due while the shared
    // objects still exist. Only after that are those objects reset for the next test.
    ~MediaStreamingList() override {
        window->setRootViewController(nullptr);
        transmitter->forgetBlocks();
        clock.advance(5);
        ZKDeviceController::resetForTesting();
        plat::media::PhotoLibrary::resetForTesting();
        plat::ui::Storyboard::resetForTesting();
        plat::ui::Nib::resetForTesting();
    }

    void pin(plat::UserInterfaceIdiom idiom) {
        plat::DeviceInfo::shared().pinIdiom(idiom);
        if (idiom == plat::UserInterfaceIdiom::pad) {
            plat::DeviceInfo::shared().pinScreen({1024, 768}, 1);
        } else {
            plat::DeviceInfo::shared().pinScreen({320, 480}, 2);
        }
    }

    // Opens the screen as the main screen does: its identifier in the main storyboard, pushed.
    void open(bool musicViewer = false) {
        // The missing window marks the first call in a test. Defaults, receiver, storyboards and
        // window are set up once; a later open() only pushes another screen on the same navigation
        // controller.
        if (!window) {
            ZKAppDelegate::create()->registerUserDefault();
            support::selectScriptedReceiver(*ZKDeviceController::sharedDeviceController(), transmitter);
            ZKLumoraEntryStoryboards::registerStoryboards();
            const auto size = plat::DeviceInfo::shared().screenSize();
            window = plat::ui::Window::create({0, 0, size.width, size.height});
            window->setRootViewController(navigation);
            window->makeKeyAndVisible();
            clock.advance(0);
        }
        // Both idioms use the pad storyboard, so a phone test differs only in the pinned idiom and
        // screen size. The cast gives null when the identifier yields another class.
        screen = std::dynamic_pointer_cast<ZKMediaStreamingViewController>(
            plat::ui::Storyboard::storyboardWithName(ZKLumoraEntryStoryboards::kPadStoryboard)
                ->instantiateViewControllerWithIdentifier(ZKLumoraGridEntryViewController::kMediaListIdentifier));
        ASSERT_NE(screen, nullptr);
        // Mode and start image are set before the push, so they are in place by the time the
        // screen is shown. The width of 8 is what the row test later looks for in the player.
        screen->setIsMusicViewer(musicViewer);
        screen->setStartImage(plat::Image(8, 6));
        navigation->pushViewController(screen, false);
        clock.advance(1);
    }

    // Asks the screen for each cell as the table's data source would, so rows scrolled out of view
    // count too. Names come in list order; tests look rows up by name or sort, and do not assume
    // which file comes first.
    std::vector<std::string> rowNames() {
        std::vector<std::string> names;
        const auto table = screen->tableView();
        for (long row = 0; row < table->numberOfRowsInSection(0); ++row) {
            const auto path = plat::ui::IndexPath::forRow(row, 0);
            names.push_back(screen->tableViewCellForRowAtIndexPath(*table, path)->textLabel()->text());
        }
        return names;
    }

    // The row number is the offset of the name in rowNames(): with "b.MOV", "a.mp4" listed,
    // tapping "a.mp4" taps row 1. The second that follows gives the sheet or the panel time to
    // appear.
    void tapRow(const std::string& name) {
        const auto names = rowNames();
        const auto found = std::ranges::find(names, name);
        ASSERT_NE(found, names.end()) << name;
        screen->tableView()->tapRow(plat::ui::IndexPath::forRow(found - names.begin(), 0));
        clock.advance(1);
    }

    // Looks at what the screen presents and, failing that, at what the navigation controller
    // presents, which is where the phone test finds the player. Gives null when nothing is
    // presented or when the top controller is of another kind, so it also serves to check that no
    // player came.
    std::shared_ptr<ZKMediaPlayerViewController> player() {
        const auto presented = std::dynamic_pointer_cast<plat::ui::NavigationController>(
            screen->presentedViewController() ? screen->presentedViewController()
                                              : navigation->presentedViewController());
        return presented ? std::dynamic_pointer_cast<ZKMediaPlayerViewController>(presented->topViewController())
                         : nullptr;
    }

    // Ends the player through the delegate call the screen receives, not by dismissing it
    // directly. With no player up it only drops the transmitter's blocks and moves the clock, so
    // loops can call it after every case, whatever the outcome.
    void closePlayer() {
        clock.advance(1);
        if (const auto shown = player()) {
            screen->mediaPlayerViewControllerDidEnd(*shown);
        }
        transmitter->forgetBlocks();
        clock.advance(1);
    }

    // A 2 s ffmpeg movie in the photo library.
    void makeLibraryMovie() {
        // The library is reset after the movie is written, so the one used next starts with the
        // file already in the folder.
        fs::create_directories(home.path() / "Pictures");
        const auto made = support::makeTestMovie(home.path() / "Pictures" / "clip.mp4");
        ASSERT_EQ(made.exitCode, 0) << made.err;
        plat::media::PhotoLibrary::resetForTesting();
    }

    // The open picker (popover on a pad, presented on a phone) picks the library's movie.
    void pickMovie() {
        std::shared_ptr<plat::ui::ImagePickerController> picker;
        // A popover on the screen means the pad path; otherwise the picker must be what the
        // navigation controller presents. The movie button has to be tapped, and the clock moved,
        // before this is called.
        if (screen->popover()) {
            picker =
                std::dynamic_pointer_cast<plat::ui::ImagePickerController>(screen->popover()->contentViewController());
        } else {
            picker = std::dynamic_pointer_cast<plat::ui::ImagePickerController>(navigation->presentedViewController());
        }
        ASSERT_NE(picker, nullptr);
        const auto offered = picker->offeredAssets();
        // Holds only while the library has the one movie of makeLibraryMovie(). A test that adds a
        // second one cannot pick through this helper.
        ASSERT_EQ(offered.size(), 1u);
        ASSERT_TRUE(picker->pickAssetWithIdentifier(offered[0]->localIdentifier));
        clock.advance(1);
    }

    // Members are destroyed in reverse order, so the home folder declared first outlives the
    // clock, the transmitter and the screens that may still use files in it.
    TestHome home;
    plat::testing::ManualClock clock;
    plat::ui::testing::Driver driver;
    plat::web::FakeWeb web;
    std::shared_ptr<support::ScriptedTransmitter> transmitter = support::ScriptedTransmitter::create();
    std::shared_ptr<plat::ui::Window> window;
    // A blank root controller lies under the media list, so popping the list really takes it off
    // the stack.
    std::shared_ptr<plat::ui::NavigationController> navigation =
        plat::ui::NavigationController::create(plat::ui::ViewController::create());
    std::shared_ptr<ZKMediaStreamingViewController> screen;
};

TEST_F(MediaStreamingList, ListsPlayableFilesOfDocumentsAndItsSubFolders) {
    const auto documents = plat::paths::documents();
    // Two names should be listed: a file at the top and one in a subfolder, shown without its
    // folder. The others each probe one exclusion: a hidden file, a file in a hidden folder, a
    // text file, an audio file, and a movie inside a folder named like a document.
    for (const char* name : {"a.mp4", "sub/x.mkv", ".h.mp4", ".hidden/y.mp4", "a.txt", "m.flac", "Doc.key/z.mp4"}) {
        touchFile(documents / name);
    }
    open();
    auto names = rowNames();
    std::ranges::sort(names);
    EXPECT_EQ(names, (std::vector<std::string>{"a.mp4", "x.mkv"}));
    // The first row shows below the navigation bar.
    const auto table = screen->tableView();
    const auto firstRow = table->convertRectToView(table->rectForRowAtIndexPath({0, 0}), nullptr);
    EXPECT_GE(firstRow.y(), navigation->navigationBar()->frame().maxY());

    navigation->popViewControllerAnimated(false);
    clock.advance(1);
    // The same folder opened as the music viewer gives the opposite choice: only the audio file
    // that the first list left out. The first screen is popped beforehand, and open() replaces the
    // screen member.
    open(true);
    EXPECT_EQ(rowNames(), (std::vector<std::string>{"m.flac"}));
    tapRow("m.flac");
    const auto shown = player();
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(shown->isMusicFile());
}

TEST_F(MediaStreamingList, ARowPlaysWhenTheConnectedReceiverTakesItsFormatElseShowsThePanel) {
    // The upper-case ".MOV" shows that the format check ignores case, as the Chromecast case below
    // expects that file to play.
    for (const char* name : {"a.mp4", "b.MOV", "c.avi"}) {
        touchFile(plat::paths::documents() / name);
    }
    open();
    const auto table = screen->tableView();
    const auto panel = screen->chromecastWarningView();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(screen->chromecastWarningLabel()->text(),
              "Chromecast doesn\u2019t support the format, please use Lumora dongle");

    ZKScreenDevice::Service service;
    service.name = "Box";
    service.addresses = {"127.0.0.1"};
    // Kept before the loop, which replaces the transmitter's connected device in each round.
    const auto dongle = transmitter->connectedDevice();
    const std::shared_ptr<ZKPrototypeDevice> box = ZKScreenDevice::create(nullptr, service, {});
    const std::shared_ptr<ZKPrototypeDevice> chromecast =
        ZKChromecastDevice::create(plat::cast::Device{"cc", "TV", "127.0.0.1", 8009, "TV._googlecast._tcp"});
    struct Case {
        const char* receiver;
        std::shared_ptr<ZKPrototypeDevice> device;
        const char* file;
        // Player means the sheet opens, Panel means the warning shows instead, and Nothing means
        // neither appears.
        enum { Player, Panel, Nothing } result;
    };
    // Only the Chromecast with "c.avi" brings the panel; dongle and box take the same file.
    // Without a receiver even "a.mp4" does nothing. As that case comes right after the panel case,
    // it also shows that the panel is gone again by the end of the next tap.
    const std::vector<Case> cases = {
        {"dongle", dongle, "a.mp4", Case::Player},
        {"dongle", dongle, "c.avi", Case::Player},
        {"box", box, "b.MOV", Case::Player},
        {"box", box, "c.avi", Case::Player},
        {"chromecast", chromecast, "a.mp4", Case::Player},
        {"chromecast", chromecast, "b.MOV", Case::Player},
        {"chromecast", chromecast, "c.avi", Case::Panel},
        {"none", nullptr, "a.mp4", Case::Nothing},
        {"none", nullptr, "c.avi", Case::Nothing},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.receiver) + " " + c.file);
        transmitter->setConnectedDevice(c.device);
        tapRow(c.file);
        const auto shown = player();
        EXPECT_EQ(shown != nullptr, c.result == Case::Player);
        if (shown) {
            // The player sits inside a navigation controller, and the sheet style and transition
            // belong to that wrapper, not to the player.
            const auto wrapper = screen->presentedViewController();
            EXPECT_EQ(wrapper->modalPresentationStyle(), plat::ui::ModalPresentationStyle::FormSheet);
            EXPECT_EQ(wrapper->modalTransitionStyle(), plat::ui::ModalTransitionStyle::CrossDissolve);
            EXPECT_FALSE(shown->autoPlay());
            EXPECT_FALSE(shown->isMusicFile());
            EXPECT_EQ(shown->delegate().get(), screen.get());
            ASSERT_TRUE(shown->mediaURL());
            EXPECT_EQ(shown->mediaURL()->lastPathComponent(), c.file);
            ASSERT_TRUE(shown->startImage());
            EXPECT_EQ(shown->startImage()->width(), 8);
        }
        if (c.result == Case::Panel) {
            // The panel is a sibling of the table, not a row or subview of it, so it does not
            // scroll with the list. Its bottom edge is 50 points above the table's: for a table
            // 700 high and a panel 100 high the centre is at 600 and the bottom edge at 650.
            ASSERT_EQ(panel->superview(), table->superview());
            EXPECT_DOUBLE_EQ(panel->center().x, table->bounds().size.width / 2);
            EXPECT_DOUBLE_EQ(panel->center().y, table->bounds().size.height - 50 - panel->bounds().size.height / 2);
        } else {
            EXPECT_EQ(panel->superview(), nullptr);
        }
        closePlayer();
    }
}

// The player sheet has a ground of its own: its body shows neither the dimmed list beside it nor
// the list's selected row.
TEST_F(MediaStreamingList, ThePlayerSheetHidesTheListBehindIt) {
    // Seven rows make the list long enough for rows 2 and 5 to lie level with the body of the
    // sheet, which the two ASSERT_GT lines confirm before any pixel is read.
    for (const char* name : {"a.mp4", "b.mp4", "c.mp4", "d.mp4", "e.mp4", "f.mp4", "g.mp4"}) {
        touchFile(plat::paths::documents() / name);
    }
    open();
    const auto names = rowNames();
    tapRow(names[5]);
    const auto shown = player();
    ASSERT_NE(shown, nullptr);
    clock.advance(1);
    const auto table = screen->tableView();
    // The tapped row stays selected while the sheet is up; its highlight is the colour that must
    // not show through.
    const auto selected = table->indexPathForSelectedRow();
    ASSERT_TRUE(selected);
    const auto row = table->convertRectToView(table->rectForRowAtIndexPath(*selected), nullptr);
    const auto other =
        table->convertRectToView(table->rectForRowAtIndexPath(plat::ui::IndexPath::forRow(2, 0)), nullptr);
    const auto body = shown->view()->convertRectToView(shown->view()->bounds(), nullptr);
    ASSERT_GT(row.midY(), body.y());
    ASSERT_GT(other.midY(), body.y());
    const auto& picture = window->lastRender();
    // The mask keeps the low 24 bits, so the top byte plays no part in the comparison. The pad is
    // pinned at scale 1, so window points serve directly as pixel positions.
    const auto colour = [&](double x, double y) { return picture.pixel(int(x), int(y)) & 0xFFFFFF; };
    // Right of the controls, on the selected row's line and on another row's.
    const double inside = body.maxX() - 4;
    // One point lies 4 points inside the sheet's right edge, the other 20 points outside its left
    // edge on the same line. The sheet must differ from the list on both rows, yet look the same
    // on both; a highlight shining through would make the last pair unequal.
    EXPECT_NE(colour(inside, row.midY()), colour(body.x() - 20, row.midY()));
    EXPECT_NE(colour(inside, other.midY()), colour(body.x() - 20, other.midY()));
    EXPECT_EQ(colour(inside, row.midY()), colour(inside, other.midY())) << "the selected row shows through";
    closePlayer();
}

TEST_F(MediaStreamingList, MoreOpensTheComparisonPageAndLeavingRemovesThePanel) {
    touchFile(plat::paths::documents() / "c.avi");
    open();
    // The receiver changes after the screen is open, so the choice between player and panel has to
    // follow the device connected at the time of the tap.
    transmitter->setConnectedDevice(
        ZKChromecastDevice::create(plat::cast::Device{"cc", "TV", "127.0.0.1", 8009, "TV._googlecast._tcp"}));
    tapRow("c.avi");
    const auto panel = screen->chromecastWarningView();
    ASSERT_NE(panel->superview(), nullptr);
    screen->chromecastMoreButton()->sendActionsForControlEvents(plat::ui::ControlEventTouchUpInside);
    clock.advance(1);
    EXPECT_EQ(panel->superview(), nullptr);
    const auto page = std::dynamic_pointer_cast<ZKStreamViewControllerBase>(navigation->topViewController());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->webViewType(), 6);
    EXPECT_TRUE(page->enableHTTPStreaming());
    EXPECT_EQ(page->delegate(), nullptr);
    ASSERT_TRUE(page->docURL());
    // Only the path and the first parameter are compared; the host and whatever follows the
    // ampersand are left open.
    EXPECT_NE(page->docURL()->absoluteString().find("/msg/lumovschrome.php?af=vstable&"), std::string::npos)
        << page->docURL()->absoluteString();

    navigation->popViewControllerAnimated(false);
    clock.advance(1);
    // Back on the same list the panel can be shown a second time, and now leaving by the back way
    // must remove it too. The local pointer keeps the panel alive, so its superview can still be
    // read after the screen is popped.
    tapRow("c.avi");
    ASSERT_NE(panel->superview(), nullptr);
    navigation->popViewControllerAnimated(false);
    clock.advance(1);
    EXPECT_EQ(panel->superview(), nullptr);
}

TEST_F(MediaStreamingList, ASwipeDeleteRemovesTheFileAndTheRow) {
    touchFile(plat::paths::documents() / "a.mp4");
    touchFile(plat::paths::documents() / "b.mp4");
    open();
    const auto names = rowNames();
    ASSERT_EQ(names.size(), 2u);
    // Acts as the end of a swipe on row 0. Which file that is depends on the list order, so the
    // survivor is taken from the names read before, and both the list and the folder must agree on
    // it.
    screen->tableView()->commitEditingStyle(plat::ui::TableViewCellEditingStyle::Delete,
                                            plat::ui::IndexPath::forRow(0, 0));
    clock.advance(1);
    EXPECT_EQ(rowNames(), (std::vector<std::string>{names[1]}));
    EXPECT_EQ(documentNames(), (std::vector<std::string>{names[1]}));
}

TEST_F(MediaStreamingList, OnAPadThePickerIsAPopoverThatASecondTapCloses) {
    makeLibraryMovie();
    open();
    ASSERT_TRUE(screen->movieButtonItem()->tap());
    clock.advance(1);
    const auto popover = screen->popover();
    ASSERT_NE(popover, nullptr);
    EXPECT_TRUE(popover->isPopoverVisible());
    EXPECT_EQ(popover->popoverArrowDirection(), plat::ui::PopoverArrowDirectionUp);
    const auto picker = std::dynamic_pointer_cast<plat::ui::ImagePickerController>(popover->contentViewController());
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->sourceType(), plat::ui::ImagePickerControllerSourceType::PhotoLibrary);
    EXPECT_EQ(picker->mediaTypes(), (std::vector<std::string>{plat::ui::kUTTypeMovie}));
    EXPECT_FALSE(picker->allowsEditing());
    EXPECT_EQ(picker->videoQuality(), plat::ui::ImagePickerControllerQualityType::TypeIFrame1280x720);
    // Its bar, title and Cancel, lies inside the popover.
    const auto bar = picker->navigationBar()->convertRectToView(picker->navigationBar()->bounds(), window.get());
    EXPECT_EQ(bar.x(), popover->frame().x());
    EXPECT_EQ(bar.width(), popover->frame().width());
    // The contrast measurement serves here as a way to find items: it reports what it met in the
    // picker and whether that was drawn in the last picture, so a Cancel item that exists but
    // stays invisible would fail.
    const auto findings = support::measureContrast(*picker->view(), window->lastRender());
    EXPECT_TRUE(std::ranges::any_of(findings, [](const auto& found) {
        return found.what == "bar item (system item 1)" && found.drawn;
    })) << "no Cancel";

    ASSERT_TRUE(screen->movieButtonItem()->tap());
    clock.advance(1);
    // The local pointer keeps the popover alive after the screen lets go of its own, so its
    // visibility can still be asked.
    EXPECT_FALSE(popover->isPopoverVisible());
    EXPECT_EQ(screen->popover(), nullptr);
    EXPECT_EQ(screen->presentedViewController(), nullptr);

    // A movie added while the app runs is offered the next time.
    ASSERT_EQ(support::makeTestMovie(home.path() / "Pictures" / "later.mp4").exitCode, 0);
    ASSERT_TRUE(screen->movieButtonItem()->tap());
    clock.advance(1);
    // The library is not reset this time, so the new picker itself has to come up with both
    // "clip.mp4" and "later.mp4".
    const auto again =
        std::dynamic_pointer_cast<plat::ui::ImagePickerController>(screen->popover()->contentViewController());
    EXPECT_EQ(again->offeredAssets().size(), 2u);
}

TEST_F(MediaStreamingList, SavingAPickedMovieNamesItInDocumentsAndPlaysTheCopy) {
    makeLibraryMovie();
    // Takes the name that one of the cases types, to force a collision with a file that was there
    // before.
    touchFile(plat::paths::documents() / "my-film.mov");
    open();
    struct Case {
        const char* typed;
        const char* saved;
        bool listed = true;
    };
    // A hidden name is saved but not listed, so no row is selected.
    const std::vector<Case> cases = {
        {"", "DefaultName.mov"}, {"", "DefaultName-1.mov"}, {"", "DefaultName-2.mov"},
        {"my-film", "my-1.mov"}, {"a/b", "a_b.mov"},        {"../up", ".._up.mov", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        ASSERT_TRUE(screen->movieButtonItem()->tap());
        clock.advance(1);
        pickMovie();
        ASSERT_TRUE(screen->tempFileURL());
        const auto picked = screen->tempFileURL()->path();
        // The picked movie first lies in the temporary folder under a generated name, and the
        // screen keeps its URL while the name alert is open.
        EXPECT_EQ(fs::path(picked).parent_path(), plat::paths::temporary());
        EXPECT_TRUE(fs::path(picked).filename().string().starts_with("trim.")) << picked;
        EXPECT_TRUE(picked.ends_with(".mov")) << picked;
        // The name field takes the typing as the alert shows, without a click, and lets it go after.
        ASSERT_TRUE(driver.type(c.typed));
        ASSERT_TRUE(driver.tapAlertButton("Save"));
        clock.advance(0);
        EXPECT_EQ(plat::ui::View::currentFirstResponder(), nullptr);

        const auto target = plat::paths::documents() / c.saved;
        ASSERT_TRUE(fs::exists(target));
        // The size of the picked file is read after saving, which works only because the movie is
        // copied, not moved.
        EXPECT_EQ(fs::file_size(target), fs::file_size(picked));
        // A row number is also the index into mediaFiles(), so the selected row must lead to the
        // new file. ".._up.mov" begins with a dot and therefore has no row to select.
        const auto selected = screen->tableView()->indexPathForSelectedRow();
        ASSERT_EQ(selected.has_value(), c.listed);
        if (selected) {
            EXPECT_EQ(screen->mediaFiles()[static_cast<size_t>(selected->row)].path(), target.string());
        }
        const auto shown = player();
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->mediaURL()->path(), target.string());
        // The title is the same fixed text whatever name was typed, while the URL points to the
        // saved copy.
        EXPECT_EQ(shown->displayFileName(), "CemeraRoll Movie");
        EXPECT_EQ(screen->presentedViewController()->modalPresentationStyle(),
                  plat::ui::ModalPresentationStyle::FormSheet);
        // Once the player is up the screen has given up its temporary URL, so the next round
        // starts without one.
        EXPECT_FALSE(screen->tempFileURL());
        closePlayer();
    }
    EXPECT_EQ(documentNames(), (std::vector<std::string>{".._up.mov", "DefaultName-1.mov", "DefaultName-2.mov",
                                                         "DefaultName.mov", "a_b.mov", "my-1.mov", "my-film.mov"}));
}

TEST_F(MediaStreamingList, NotSavingOrAFailedCopyPlaysThePickedMovie) {
    makeLibraryMovie();
    open();
    for (const bool failCopy : {false, true}) {
        SCOPED_TRACE(failCopy ? "copy fails" : "do not save");
        ASSERT_TRUE(screen->movieButtonItem()->tap());
        clock.advance(1);
        pickMovie();
        ASSERT_TRUE(screen->tempFileURL());
        // A copy of the URL, not a reference, because the screen clears its own when the player
        // opens.
        const auto picked = *screen->tempFileURL();
        if (failCopy) {
            // With the source gone the copy cannot succeed, which forces the error path without
            // touching Documents.
            fs::remove(picked.path());
        }
        ASSERT_TRUE(driver.tapAlertButton(failCopy ? "Save" : "Do not save"));
        // No time passes; both calls only let queued work run, the second picking up what the
        // first may have queued.
        clock.advance(0);
        clock.advance(0);
        const auto shown = player();
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->mediaURL(), picked);
        EXPECT_EQ(shown->displayFileName(), "CemeraRoll Movie");
        if (failCopy) {
            // The error appears alongside the player, not instead of it. It is dismissed here so
            // that no alert is left when the player closes.
            const auto alerts = driver.alerts();
            ASSERT_EQ(alerts.size(), 1u);
            EXPECT_EQ(alerts[0].title, "Error");
            ASSERT_TRUE(driver.tapAlertButton(0));
        }
        EXPECT_TRUE(documentNames().empty());
        closePlayer();
    }
}

// The keyboard answers the name alert: Return saves under the typed name, Escape does not save;
// the picked movie plays either way.
TEST_F(MediaStreamingList, ReturnOnTheNameAlertSavesAndEscapeDoesNot) {
    makeLibraryMovie();
    open();
    // Each round types a different name, so the final listing tells which key saved: "keyed.mov"
    // alone must exist, and "dropped" must leave no file.
    for (const bool escape : {false, true}) {
        SCOPED_TRACE(escape ? "Escape" : "Return");
        ASSERT_TRUE(screen->movieButtonItem()->tap());
        clock.advance(1);
        pickMovie();
        ASSERT_EQ(driver.alerts().size(), 1u);
        ASSERT_TRUE(driver.type(escape ? "dropped" : "keyed"));
        ASSERT_TRUE(escape ? driver.pressEscape() : driver.pressReturn());
        clock.advance(0);
        clock.advance(0);
        EXPECT_TRUE(driver.alerts().empty());
        ASSERT_NE(player(), nullptr);
        closePlayer();
    }
    EXPECT_EQ(documentNames(), std::vector<std::string>{"keyed.mov"});
}

TEST_F(MediaStreamingList, OnAPhoneThePickerIsModalAndThePlayerComesOneSecondLater) {
    // Comes before open() so that the window gets the phone's size.
    pin(plat::UserInterfaceIdiom::phone);
    makeLibraryMovie();
    open();
    ASSERT_TRUE(screen->movieButtonItem()->tap());
    clock.advance(1);
    EXPECT_EQ(screen->popover(), nullptr);
    ASSERT_NE(std::dynamic_pointer_cast<plat::ui::ImagePickerController>(navigation->presentedViewController()),
              nullptr);
    pickMovie();
    // The modal picker must be gone before the alert is answered, since the player is later
    // presented by the same navigation controller.
    EXPECT_EQ(navigation->presentedViewController(), nullptr);
    ASSERT_TRUE(driver.tapAlertButton("Do not save"));
    // The two steps bracket the delay, counted from the alert's answer: no player at 0.9 s, the
    // player at 1.0 s.
    clock.advance(0.9);
    EXPECT_EQ(player(), nullptr);
    clock.advance(0.1);
    const auto shown = player();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(navigation->presentedViewController()->modalPresentationStyle(),
              plat::ui::ModalPresentationStyle::FullScreen);
}

TEST_F(MediaStreamingList, LeavingWithTheNameAlertUpSavesAndPlaysNothing) {
    makeLibraryMovie();
    open();
    ASSERT_TRUE(screen->movieButtonItem()->tap());
    clock.advance(1);
    pickMovie();
    ASSERT_EQ(driver.alerts().size(), 1u);
    // Fills the field but answers nothing, so a name is ready to be saved if leaving were mistaken
    // for Save.
    ASSERT_TRUE(driver.typeIntoAlertField(0, "kept"));
    navigation->popViewControllerAnimated(false);
    // Two seconds is longer than the one-second delay of the phone path, so a player started late
    // would also be noticed.
    clock.advance(2);
    EXPECT_TRUE(driver.alerts().empty());
    EXPECT_EQ(player(), nullptr);
    EXPECT_TRUE(documentNames().empty());
}

// In demo mode the player's sheet, opened from a row, carries the demo overlay below its last
// control: it covers none of the sheet's controls and lines and lies wholly inside the sheet.
TEST_F(MediaStreamingList, InDemoModeTheOverlayCoversNoControlOrLineOfThePlayerSheet) {
    const auto made = support::makeTestMovie(plat::paths::documents() / "film.mp4");
    ASSERT_EQ(made.exitCode, 0) << made.err;
    open();
    auto registry = ZKDeviceController::sharedDeviceController();
    // Runs after open(), which had selected the scripted receiver. The demo device is selected and
    // its scanner registered first, because the transmitter is then looked up for the current
    // device, and it is that one which must be connected.
    const auto demo = ZKDemoDeviceScanner::demoDevice();
    registry->setSelectedDevice(demo);
    registry->registerScanner<ZKDemoDeviceScanner, ZKDemoDataTransmitter, ZKDemoDevice>();
    registry->dataTransmitterForCurrentDevice()->setConnectedDevice(demo);
    // The second visit checks that a sheet opened again gets its overlay in the same place.
    for (int visit = 0; visit < 2; ++visit) {
        SCOPED_TRACE(visit);
        tapRow("film.mp4");
        const auto shown = player();
        ASSERT_NE(shown, nullptr);
        const auto overlay = shown->demoView();
        ASSERT_NE(overlay, nullptr) << "the start picture did not reach the demo receiver";
        ASSERT_EQ(overlay->superview(), shown->view());
        // The search starts at the navigation controller's view, so controls in the bar count as
        // well as those of the player's own view.
        EXPECT_EQ(support::controlsCoveredBy(*shown->navigationController()->view(), *overlay),
                  std::vector<std::string>{});
        // The overlay is a direct subview of the player's view, so its frame can be compared with
        // that view's bounds without conversion.
        EXPECT_GE(overlay->frame().y(), 0);
        EXPECT_LE(overlay->frame().maxY(), shown->view()->bounds().height()) << "the overlay is cut off";
        closePlayer();
    }
}

}  // namespace
