// The music player over a stored playlist, with the scripted transmitter and the manual clock:
// what play, taps, next and previous ask of the receiver, the end of the list with and without
// repeat, what the screen stores on leaving, and the slider. Then real MP3s through the real
// dongle transmitter to a fake dongle on loopback, the last ones added and played by the screens'
// own controls.

#include "app/media/NoReceiverNote.h"
#include "app/media/ZKMusicPlayerAddingViewController.h"
#include "app/media/ZKMusicPlayerEditingViewController.h"
#include "app/media/ZKMusicPlayerMainViewController.h"
#include "app/media/tests/MusicPlaylistFixture.h"
#include "app/receivers/ZKDemoDevice.h"
#include "app/receivers/ZKDemoDeviceScanner.h"
#include "app/receivers/ZKOfflineDevice.h"
#include "app/receivers/ZKOfflineDeviceScanner.h"
#include "app/sending/ZKDemoDataTransmitter.h"
#include "app/sending/ZKOfflineDeviceDataTransmitter.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/TableView.h"
#include "tests/support/Subprocess.h"
#include "tests/support/app/ContrastCheck.h"
#include "tests/support/app/CoveredControls.h"
#include "tests/support/app/LoopbackDongle.h"
#include "tests/support/peers/FakeDongleHost.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using Files = std::vector<std::string>;
using plat::ui::testing::ShownAlert;

class MusicPlayer : public MusicPlaylistFixture {
protected:
    MusicPlayer() {
        for (const char* name : {"a.mp3", "b.mp3", "c.mp3"}) {
            writeDocument(name);
        }
    }
    std::shared_ptr<ZKMusicPlayerMainViewController> open() {
        auto player = push<ZKMusicPlayerMainViewController>();
        player->setStartImage(plat::Image(4, 4));
        return player;
    }
    // The file names the receiver was asked to play, oldest first.
    Files played() const {
        Files names;
        for (const auto& call : transmitter->calls("playMediaWithURL")) {
            const auto url = call.detail.substr(0, call.detail.find(' '));
            names.push_back(url.substr(url.rfind('/') + 1));
        }
        return names;
    }
    void startedAndEnds() {
        transmitter->fire<ZKMediaURLBlock>("playMediaWithURL.success", plat::URL::fileURLWithPath("/played"));
        // The receiver reports the end of the media as a failure without an error.
        transmitter->fire<ZKMediaFailureBlock>("playMediaWithURL.failure", std::optional<plat::Error>(),
                                               plat::URL::fileURLWithPath("/played"));
        clock.advance(1);
    }
};

TEST_F(MusicPlayer, AnEmptyStoreWarnsOnPlay) {
    auto player = open();
    EXPECT_TRUE(player->playlistFileArray().empty());
    EXPECT_FALSE(player->playlistTableView()->indexPathForSelectedRow());
    player->playStop();
    clock.advance(1);
    EXPECT_EQ(driver.alerts(), (std::vector<ShownAlert>{{"Warning", "Playlist is empty", {"OK"}}}));
    EXPECT_TRUE(played().empty());
}

TEST_F(MusicPlayer, TapsNextAndPreviousDriveTheReceiver) {
    store({"a.mp3", "b.mp3", "c.mp3"}, 3);  // past the end: nothing selected
    auto player = open();
    auto table = player->playlistTableView();
    EXPECT_FALSE(table->indexPathForSelectedRow());

    player->playStop();
    clock.advance(ZKMediaPlayerCore::kStartDelay);
    EXPECT_EQ(played(), (Files{"a.mp3"}));

    table->tapRow({0, 0});  // the playing row: pause, then resume
    EXPECT_EQ(transmitter->calls("pausePlayingMedia").size(), 1u);
    EXPECT_FALSE(player->playStopButton()->isSelected());
    table->tapRow({0, 0});
    EXPECT_EQ(transmitter->calls("resumePlayingMedia").size(), 1u);
    EXPECT_TRUE(player->playStopButton()->isSelected());

    table->tapRow({0, 2});  // another row starts 0.33 s later
    clock.advance(ZKMediaPlayerCore::kStartDelay / 2);
    EXPECT_EQ(played().size(), 1u);
    clock.advance(ZKMediaPlayerCore::kStartDelay);
    EXPECT_EQ(played(), (Files{"a.mp3", "c.mp3"}));
    EXPECT_EQ(table->indexPathForSelectedRow(), plat::ui::IndexPath::forRow(2, 0));

    player->nextTrack();  // the last wraps to the first
    clock.advance(1);
    player->previousTrack();  // and the first back to the last
    clock.advance(1);
    EXPECT_EQ(played(), (Files{"a.mp3", "c.mp3", "a.mp3", "c.mp3"}));
}

// A missing and an unsupported file each reach the screen as an alert and are skipped.
TEST_F(MusicPlayer, MissingAndUnsupportedFilesAreReportedAndSkipped) {
    writeDocument("notes.txt");
    store({"gone.mp3", "notes.txt", "a.mp3"}, 0);
    auto player = open();
    player->playStop();
    clock.advance(ZKMediaPlayerCore::kStartDelay);
    EXPECT_EQ(driver.alerts(), (std::vector<ShownAlert>{{"Warning", "File Not Found", {"OK"}}}));
    ASSERT_TRUE(driver.tapAlertButton("OK"));
    clock.advance(ZKMediaPlayerCore::kStartDelay);
    EXPECT_EQ(driver.alerts(), (std::vector<ShownAlert>{{"Warning", "File Not Supported", {"OK"}}}));
    clock.advance(ZKMediaPlayerCore::kStartDelay);
    EXPECT_EQ(played(), (Files{"a.mp3"}));
    EXPECT_EQ(player->playlistTableView()->indexPathForSelectedRow(), plat::ui::IndexPath::forRow(2, 0));
}

TEST_F(MusicPlayer, TheListsEndCastsTheStartImageUnlessRepeating) {
    store({"a.mp3", "b.mp3"}, 1);
    auto player = open();
    const auto imagesAtStart = transmitter->calls("sendImageWithData").size();
    player->playStop();
    clock.advance(1);
    startedAndEnds();
    EXPECT_EQ(played(), (Files{"b.mp3"}));
    EXPECT_EQ(transmitter->calls("sendImageWithData").size(), imagesAtStart + 1);

    player->repeat();
    EXPECT_TRUE(player->repeatButton()->isSelected());
    player->playStop();
    clock.advance(1);
    startedAndEnds();
    EXPECT_EQ(played(), (Files{"b.mp3", "b.mp3", "a.mp3"}));
}

TEST_F(MusicPlayer, LeavingWithNoRowStoresRowZeroAndClosingStopsPlayback) {
    store({"a.mp3", "b.mp3"}, 1);
    auto player = open();
    player->playStop();
    clock.advance(1);
    player->playlistTableView()->deselectRowAtIndexPath({0, 1}, false);
    pop();
    EXPECT_EQ(storedRow(), 0);
    EXPECT_EQ(storedFiles(), (Files{"a.mp3", "b.mp3"}));
    transmitter->forgetBlocks();
    const std::weak_ptr<ZKMusicPlayerMainViewController> gone = player;
    player.reset();
    clock.advance(1);
    EXPECT_TRUE(gone.expired());
    EXPECT_FALSE(transmitter->calls("stopPlayingMedia").empty());
}

TEST_F(MusicPlayer, TimesAndASliderPressWithoutAMove) {
    EXPECT_EQ(ZKMusicPlayerMainViewController::playerTimeStringWithSeconds(75), "00:01:15");
    EXPECT_EQ(ZKMusicPlayerMainViewController::playerTimeStringWithSeconds(3661), "01:01:01");
    store({"a.mp3"}, 0);
    auto player = open();
    player->playStop();
    clock.advance(1);
    transmitter->fire<ZKMediaURLBlock>("playMediaWithURL.success", plat::URL::fileURLWithPath("/played"));
    transmitter->fire<ZKMediaTimeBlock>("playMediaWithURL.totalTime", int64_t(100));
    transmitter->fire<ZKMediaTimeBlock>("playMediaWithURL.elapseTime", int64_t(40));
    clock.advance(0);
    EXPECT_EQ(player->durationLabel()->text(), "00:01:40");
    EXPECT_EQ(player->elapseTimeLabel()->text(), "00:00:40");
    player->sliderTouchDown();
    player->sliderTouchUp();
    EXPECT_EQ(transmitter->calls("seekToTime").back().detail, std::to_string(40.0));
}

// Offline, where no receiver plays a thing, the band says so in place of times that never come.
// Play, next and previous start nothing and claim nothing (the button stays Play, no row lights
// up): they say it again for a moment.
TEST_F(MusicPlayer, OfflineTheBandSaysThatNothingPlaysOnATV) {
    auto registry = ZKDeviceController::sharedDeviceController();
    const auto offline = ZKOfflineDeviceScanner::offlineDevice();
    registry->setSelectedDevice(offline);
    registry->registerScanner<ZKOfflineDeviceScanner, ZKOfflineDeviceDataTransmitter, ZKOfflineDevice>();
    registry->dataTransmitterForCurrentDevice()->setConnectedDevice(offline);  // as the grid connects it
    store({"a.mp3", "b.mp3"}, 5);
    auto player = open();
    ASSERT_NE(player->noReceiverLabel(), nullptr);
    EXPECT_NE(player->noReceiverLabel()->text().find("nothing plays on a TV"), std::string::npos);
    for (const auto& press : std::vector<std::shared_ptr<plat::ui::Button>>{
             nullptr, player->playStopButton(), player->nextButton(), player->previousButton()}) {
        if (press) {
            driver.tap(press);
            clock.advance(ZKMediaPlayerCore::kStartDelay);
            EXPECT_TRUE(driver.alerts().empty());
            EXPECT_FALSE(player->playStopButton()->isSelected());
            EXPECT_FALSE(player->playlistTableView()->indexPathForSelectedRow());
            const auto said = plat::ui::ProgressHUD::HUDForView(player->view());
            ASSERT_NE(said, nullptr);
            EXPECT_EQ(said->labelText(), player->noReceiverLabel()->text());
        }
        clock.advance(NoReceiverNote::kPressMessageTime + 0.5);
        EXPECT_FALSE(plat::ui::ProgressHUD::HUDForView(player->view()));
        const auto findings = support::measureContrast(*player->controlBand(), window->lastRender());
        EXPECT_EQ(support::unreadable(findings), "");
        std::vector<std::string> shown;
        for (const auto& found : findings) {
            shown.push_back(found.what);
        }
        EXPECT_NE(std::ranges::find(shown, "label '" + player->noReceiverLabel()->text() + "'"), shown.end());
        EXPECT_EQ(std::ranges::find(shown, "label '00:00:00'"), shown.end()) << "times that never come";
    }
}

// In demo mode the demo overlay gets a strip of its own above the band: it covers no row, no
// control and no line, the band's line saying nothing plays included.
TEST_F(MusicPlayer, TheDemoOverlayCoversNoControlOrLine) {
    auto registry = ZKDeviceController::sharedDeviceController();
    const auto demo = ZKDemoDeviceScanner::demoDevice();
    registry->setSelectedDevice(demo);
    registry->registerScanner<ZKDemoDeviceScanner, ZKDemoDataTransmitter, ZKDemoDevice>();
    registry->dataTransmitterForCurrentDevice()->setConnectedDevice(demo);
    store({"a.mp3", "b.mp3", "c.mp3"}, 0);
    // As the main screen opens it: the start picture set before it shows.
    auto player = plat::ui::create<ZKMusicPlayerMainViewController>();
    player->awakeFromNib();
    player->setStartImage(plat::Image(4, 4));
    navigation->pushViewController(player, false);
    clock.advance(1);
    const auto overlay = player->demoView();
    ASSERT_NE(overlay, nullptr) << "the start picture did not reach the demo receiver";
    ASSERT_EQ(overlay->superview(), player->view());
    EXPECT_EQ(support::controlsCoveredBy(*navigation->view(), *overlay), std::vector<std::string>{});
    EXPECT_GE(player->playlistTableView()->frame().height(), 100) << "no room left for the list";
}

// The playlist played on a fake dongle on loopback through the real transmitter: the receiver
// asks for each track from its start and rebuilds it from the blocks it gets, to a file.
class MusicPlayerOnADongle : public MusicPlaylistFixture {
protected:
    static constexpr uint32_t kMediaTag = 8;
    enum : uint32_t {
        STOP = 2,
        READ = 5,
        FILE_EOF = 7,
        PAUSE = 11,
        VOLUME_UP = 16,
        VOLUME_DOWN = 17,
        AUDIO_START = 22
    };

    ~MusicPlayerOnADongle() override {
        if (dongle) {
            dongle->stopWifiDisplay();
        }
    }

    static support::FakeDongleHost::Options rebuildingTo(const std::filesystem::path& file) {
        auto options = support::FakeDongleHost::onLoopback();
        options.projector.mediaFilePath = file.string();
        return options;
    }
    // A few seconds of a tone, as ffmpeg encodes MP3; its size.
    static uintmax_t tone(const std::string& name, int frequency, int seconds) {
        const auto path = plat::paths::documents() / name;
        const auto made =
            support::runProcess({"ffmpeg", "-v", "error", "-f", "lavfi", "-i",
                                 "sine=frequency=" + std::to_string(frequency) + ":duration=" + std::to_string(seconds),
                                 "-b:a", "128k", "-y", path.string()});
        EXPECT_EQ(made.exitCode, 0) << made.err;
        std::error_code ignored;
        return std::filesystem::file_size(path, ignored);
    }
    size_t mediaFrames(uint32_t operation) {
        size_t count = 0;
        for (const auto& frame : host.projector().framesWithTag(kMediaTag)) {
            count += frame.words[0] == operation;
        }
        return count;
    }
    // Once the `nth` start request is in, reads the track from its first byte to its end, and
    // compares what was rebuilt with the file; cmp's own words, or "" when they are the same.
    std::string receiveTrack(size_t nth, const std::string& name) {
        if (!host.projector().waitFor([&] { return mediaFrames(AUDIO_START) >= nth; })) {
            return "no start request " + std::to_string(nth);
        }
        host.projector().sendMediaCommand(READ, 2, 0);
        if (!host.projector().waitFor([&] { return mediaFrames(FILE_EOF) >= nth; })) {
            return "no end of file " + std::to_string(nth);
        }
        const auto track = plat::paths::documents() / name;
        const auto size = std::to_string(std::filesystem::file_size(track));
        // The file is rewritten in place: a longer track before leaves its tail past this one.
        const auto compared = support::runProcess({"cmp", "-n", size, rebuilt.string(), track.string()});
        return compared.exitCode == 0 ? "" : compared.out + compared.err;
    }

    const std::filesystem::path rebuilt = home.path() / "rebuilt";
    support::FakeDongleHost host{rebuildingTo(rebuilt)};
    std::shared_ptr<ZKGenericDeviceDataTransmitter> dongle;
};

TEST_F(MusicPlayerOnADongle, NextAndPreviousSendEachTrackWhole) {
    // Longer than one 32 KiB block each, and of different lengths.
    ASSERT_GT(tone("one.mp3", 440, 3), 40000u);
    ASSERT_GT(tone("two.mp3", 660, 4), 60000u);
    store({"one.mp3", "two.mp3"}, 0);
    dongle = support::selectLoopbackDongle(*ZKDeviceController::sharedDeviceController(), host);
    ASSERT_TRUE(dongle);
    auto player = push<ZKMusicPlayerMainViewController>();
    auto table = player->playlistTableView();

    player->playStop();
    clock.advance(ZKMediaPlayerCore::kStartDelay);
    EXPECT_EQ(receiveTrack(1, "one.mp3"), "");

    player->nextTrack();
    clock.advance(0);  // the stopped track's report comes in before the next one starts
    clock.advance(ZKMediaPlayerCore::kStartDelay);
    EXPECT_EQ(table->indexPathForSelectedRow(), plat::ui::IndexPath::forRow(1, 0));
    EXPECT_EQ(receiveTrack(2, "two.mp3"), "");

    player->previousTrack();
    clock.advance(0);
    clock.advance(ZKMediaPlayerCore::kStartDelay);
    EXPECT_EQ(receiveTrack(3, "one.mp3"), "");
    EXPECT_EQ(table->indexPathForSelectedRow(), plat::ui::IndexPath::forRow(0, 0));
    EXPECT_EQ(mediaFrames(STOP), 2u);  // each switch stopped the track before it
}

// A text file named song.mp3 ahead of a real song: it is said as unsupported or corrupted and
// never reaches the dongle, and the song after it plays whole.
TEST_F(MusicPlayerOnADongle, ASongThatIsNoneIsSaidAndNeverSent) {
    std::ofstream(plat::paths::documents() / "song.mp3") << "This is a text file, not a song, 45 bytes.\n";
    ASSERT_GT(tone("one.mp3", 440, 3), 40000u);
    store({"song.mp3", "one.mp3"}, 0);
    dongle = support::selectLoopbackDongle(*ZKDeviceController::sharedDeviceController(), host);
    ASSERT_TRUE(dongle);
    auto player = push<ZKMusicPlayerMainViewController>();

    player->playStop();
    clock.advance(ZKMediaPlayerCore::kStartDelay);
    clock.advance(0);
    ASSERT_EQ(driver.alerts(),
              (std::vector<ShownAlert>{{"Warning", "(song.mp3)Unsupported or corrupted file", {"OK"}}}));
    clock.advance(ZKMediaPlayerCore::kStartDelay);
    EXPECT_EQ(receiveTrack(1, "one.mp3"), "");
    EXPECT_EQ(mediaFrames(AUDIO_START), 1u);
    EXPECT_EQ(player->playlistTableView()->indexPathForSelectedRow(), plat::ui::IndexPath::forRow(1, 0));
}

// A person's way through the feature: the Edit item, the adding screen's rows and Done, then the
// band's buttons, each reaching the dongle; the screen can be read on the way.
TEST_F(MusicPlayerOnADongle, SongsAddedThroughTheScreensPlayByTheBandsButtons) {
    ASSERT_GT(tone("one.mp3", 440, 3), 40000u);
    ASSERT_GT(tone("two.mp3", 660, 2), 20000u);
    dongle = support::selectLoopbackDongle(*ZKDeviceController::sharedDeviceController(), host);
    ASSERT_TRUE(dongle);
    std::weak_ptr<ZKMusicPlayerMainViewController> weakMain;
    {
        auto feature = presentFeature();
        ASSERT_TRUE(feature);
        auto main = std::dynamic_pointer_cast<ZKMusicPlayerMainViewController>(feature->topViewController());
        ASSERT_TRUE(main);
        weakMain = main;
        auto top = [&] { return feature->topViewController(); };

        driver.tapNavigationItem(feature, main->editItem());
        clock.advance(1);
        auto edit = std::dynamic_pointer_cast<ZKMusicPlayerEditingViewController>(top());
        ASSERT_TRUE(edit);
        driver.tapNavigationItem(feature, edit->navigationItem().rightBarButtonItem());
        clock.advance(1);
        auto adding = std::dynamic_pointer_cast<ZKMusicPlayerAddingViewController>(top());
        ASSERT_TRUE(adding);
        // Listed in the folder's order; added in the list's.
        const auto offered = adding->fileArray();
        ASSERT_EQ(std::set<std::string>(offered.begin(), offered.end()), (std::set<std::string>{"one.mp3", "two.mp3"}));
        for (long row = 0; row < 2; ++row) {
            driver.tapRow(adding->fileTableView(), plat::ui::IndexPath::forRow(row, 0));
        }
        driver.tapNavigationItem(feature, adding->navigationItem().leftBarButtonItem());
        clock.advance(1);
        ASSERT_EQ(top(), edit);
        EXPECT_EQ(edit->playlistFileArray(), offered);
        driver.tapNavigationItem(feature, edit->navigationItem().leftBarButtonItem());
        clock.advance(1);
        ASSERT_EQ(top(), main);
        EXPECT_EQ(main->playlistTableView()->numberOfRowsInSection(0), 2);

        // The playlist's rows and the band's times and buttons stand out from what lies behind.
        const auto findings = support::measureContrast(*main->view(), window->lastRender());
        EXPECT_EQ(support::unreadable(findings), "");
        for (const std::string what : {"label 'one.mp3'", "label '00:00:00'", "button 'Play'", "button 'Next'"}) {
            EXPECT_TRUE(std::ranges::any_of(findings, [&](const auto& found) { return found.what == what; }))
                << what << " is not shown";
        }

        driver.tap(main->playStopButton());
        clock.advance(ZKMediaPlayerCore::kStartDelay);
        EXPECT_EQ(receiveTrack(1, offered[0]), "");
        EXPECT_EQ(main->playStopButton()->currentTitle(), "Pause");

        driver.tap(main->nextButton());
        clock.advance(0);
        clock.advance(ZKMediaPlayerCore::kStartDelay);
        EXPECT_EQ(receiveTrack(2, offered[1]), "");
        EXPECT_EQ(mediaFrames(STOP), 1u);

        driver.tap(main->volumeUpButton());
        driver.tap(main->volumeDownButton());
        EXPECT_TRUE(host.projector().waitFor([&] { return mediaFrames(VOLUME_DOWN) == 1; }));
        EXPECT_EQ(mediaFrames(VOLUME_UP), 1u);

        driver.tap(main->playStopButton());  // on the playing track: pauses it
        EXPECT_TRUE(host.projector().waitFor([&] { return mediaFrames(PAUSE) == 1; }));
        EXPECT_EQ(main->playStopButton()->currentTitle(), "Play");

        // Leaving the feature ends the display and releases the screen.
        driver.tapNavigationItem(feature, main->navigationItem().leftBarButtonItem());
        clock.advance(1);
    }
    clock.advance(1);
    EXPECT_TRUE(weakMain.expired());
    EXPECT_TRUE(host.projector().waitForDisconnection());
}

}  // namespace
