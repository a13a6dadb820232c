// The music player over a stored playlist, with the scripted transmitter and the manual clock:
// what play, taps, next and previous ask of the receiver, the end of the list with and without
// repeat, what the screen stores on leaving, and the slider.

#include "app/media/ZKMusicPlayerMainViewController.h"
#include "app/media/tests/MusicPlaylistFixture.h"
#include "platform/ui/TableView.h"

#include <gtest/gtest.h>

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

}  // namespace
