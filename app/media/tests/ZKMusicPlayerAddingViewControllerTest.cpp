// The adding screen over a Documents folder made by each test: what it offers, the alert when
// there is nothing, the selection appended on leaving (twice when a file is already listed), and
// a file of a subfolder that, once added, plays.

#include "app/media/ZKMediaPlayerFileItem.h"
#include "app/media/ZKMusicPlayerAddingViewController.h"
#include "app/media/ZKMusicPlayerEditingViewController.h"
#include "app/media/tests/MusicPlaylistFixture.h"
#include "app/sending/ZKMediaPlayerCore.h"
#include "platform/ui/TableView.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using Files = std::vector<std::string>;
using plat::ui::testing::ShownAlert;

class PlaylistAdding : public MusicPlaylistFixture {
protected:
    static Files rowTexts(ZKMusicPlayerAddingViewController& adding) {
        Files texts;
        auto table = adding.fileTableView();
        for (long row = 0; row < table->numberOfRowsInSection(0); ++row) {
            texts.push_back(adding.tableViewCellForRowAtIndexPath(*table, {0, row})->textLabel()->text());
        }
        return texts;
    }
};

TEST_F(PlaylistAdding, NoAudioFileGivesOneAlertOverAnEmptyTable) {
    writeDocument("notes.txt");
    writeDocument(".hidden.mp3");
    auto adding = push<ZKMusicPlayerAddingViewController>();
    EXPECT_EQ(driver.alerts(),
              (std::vector<ShownAlert>{
                  {"", "Please use itune sync to move your multimedia files from Mac/PC here.", {"OK"}}}));
    EXPECT_EQ(adding->fileTableView()->numberOfRowsInSection(0), 0);
}

// Edit (a move and a removal), then add two files, one already listed, then back to the edit
// screen: the store holds the result, also for a new reader of the defaults file.
TEST_F(PlaylistAdding, EditThenAddRoundTripsThroughTheStore) {
    for (const char* name : {"a.mp3", "b.mp3", "c.mp3", "d.mp3", "notes.txt", "sub/song.MP3"}) {
        writeDocument(name);
    }
    store({"a.mp3", "b.mp3", "c.mp3"}, 0);
    auto edit = push<ZKMusicPlayerEditingViewController>();
    auto editTable = edit->editTableView();
    editTable->moveRowByUser({0, 2}, {0, 0});  // c a b, L 1 (a)
    editTable->tapRow({0, 2});
    edit->trashcanButton();  // c a

    auto adding = push<ZKMusicPlayerAddingViewController>();
    EXPECT_EQ(adding->playlistFileArray(), (Files{"c.mp3", "a.mp3"}));
    auto offered = rowTexts(*adding);
    std::sort(offered.begin(), offered.end());
    EXPECT_EQ(offered, (Files{"a.mp3", "b.mp3", "c.mp3", "d.mp3", "song.MP3"}));
    EXPECT_TRUE(driver.alerts().empty());
    const auto& files = adding->fileArray();
    for (const char* name : {"sub/song.MP3", "c.mp3"}) {
        const auto row = std::find(files.begin(), files.end(), name) - files.begin();
        adding->fileTableView()->tapRow({0, row});
    }
    const auto selected = adding->fileTableView()->indexPathsForSelectedRows();
    Files expected = {"c.mp3", "a.mp3"};
    for (const auto& path : selected) {
        expected.push_back(files[static_cast<size_t>(path.row)]);
    }
    pop();
    EXPECT_EQ(edit->playlistFileArray(), expected);
    EXPECT_EQ(std::count(expected.begin(), expected.end(), "c.mp3"), 2);
    pop();

    EXPECT_EQ(storedFiles(), expected);
    EXPECT_EQ(storedRow(), 1);
    plat::UserDefaults reread(plat::UserDefaults::standardFile());
    EXPECT_EQ(reread.objectForKey(ZKMusicPlayerBaseViewController::kPlaylistSourceKey)->size(), expected.size());
    EXPECT_EQ(reread.integerForKey(ZKMusicPlayerBaseViewController::kPlaylistLastPlayedIndexKey), 1);
}

// A file of a subfolder is stored relative to Documents, so the player finds and plays it.
TEST_F(PlaylistAdding, AFileOfASubfolderPlaysOnceAdded) {
    writeDocument("sub/song.mp3");
    store({}, 0);
    auto adding = push<ZKMusicPlayerAddingViewController>();
    ASSERT_EQ(adding->fileArray(), (Files{"sub/song.mp3"}));
    adding->fileTableView()->tapRow({0, 0});
    pop();
    ASSERT_EQ(storedFiles(), (Files{"sub/song.mp3"}));
    EXPECT_TRUE(std::filesystem::exists(ZKMediaPlayerFileItem("sub/song.mp3").playableFilePath()));

    auto core = ZKMediaPlayerCore::create();
    core->setPlaylistFileArray(storedFiles());
    core->playResumePause({0, 0});
    clock.advance(ZKMediaPlayerCore::kStartDelay);
    const auto plays = transmitter->calls("playMediaWithURL");
    ASSERT_EQ(plays.size(), 1u);
    EXPECT_EQ(plays[0].detail, ZKMediaPlayerFileItem("sub/song.mp3").playableFilePathURL().absoluteString() + " audio");
    EXPECT_TRUE(driver.alerts().empty());
    core->stopPlayingMedia();
}

}  // namespace
