// The music feature's storyboard: main to edit to add and back by the unwinds, the playlist
// passing between the screens only through the store.

#include "app/media/ZKMusicPlayerAddingViewController.h"
#include "app/media/ZKMusicPlayerEditingViewController.h"
#include "app/media/ZKMusicPlayerMainViewController.h"
#include "app/media/ZKMusicPlayerStoryboard.h"
#include "app/media/tests/MusicPlaylistFixture.h"
#include "app/shell/ZKLumoraEntryStoryboards.h"
#include "platform/ui/TableView.h"

#include <gtest/gtest.h>

namespace {

using Files = std::vector<std::string>;

// Walks the three screens once within a single presented feature, reading each screen's list after
// the segue that shows it. The stored selection starts on the second file, so the reorder shows
// whether the selection follows the file or stays on the row number. Each segue is followed by a
// clock step, because the next screen is looked up through the navigation controller's top.
class MusicStoryboard : public MusicPlaylistFixture {};

TEST_F(MusicStoryboard, MainEditAddAndBack) {
    for (const char* name : {"a.mp3", "b.mp3"}) {
        writeDocument(name);
    }
    store({"a.mp3", "b.mp3"}, 1);
    auto feature = presentFeature();
    ASSERT_TRUE(feature);
    auto main = std::dynamic_pointer_cast<ZKMusicPlayerMainViewController>(feature->topViewController());
    ASSERT_TRUE(main);
    EXPECT_EQ(main->playlistTableView()->indexPathForSelectedRow(), plat::ui::IndexPath::forRow(1, 0));

    main->performSegueWithIdentifier(ZKMusicPlayerStoryboard::kMainToEditSegue);
    clock.advance(1);
    auto edit = std::dynamic_pointer_cast<ZKMusicPlayerEditingViewController>(feature->topViewController());
    ASSERT_TRUE(edit);
    EXPECT_EQ(edit->playlistFileArray(), (Files{"a.mp3", "b.mp3"}));
    // The selected b.mp3 goes from row 1 to row 0, so the row stored on the way back must change
    // from 1 to 0.
    edit->editTableView()->moveRowByUser({0, 1}, {0, 0});  // b a, L 0

    edit->performSegueWithIdentifier(ZKMusicPlayerStoryboard::kEditToAddSegue);
    clock.advance(1);
    auto adding = std::dynamic_pointer_cast<ZKMusicPlayerAddingViewController>(feature->topViewController());
    ASSERT_TRUE(adding);
    EXPECT_EQ(adding->playlistFileArray(), (Files{"b.mp3", "a.mp3"}));
    adding->fileTableView()->tapRow({0, 0});
    // The name is read from the screen, so the test does not depend on the order in which the
    // folder lists its files.
    const auto added = adding->fileArray()[0];

    adding->performSegueWithIdentifier(ZKMusicPlayerStoryboard::kAddToEditSegue);
    clock.advance(1);
    // The unwind must return to the same edit screen, not to a new one.
    EXPECT_EQ(feature->topViewController(), edit);
    // The added file is already in the playlist, so a duplicate has to be kept as a third entry.
    EXPECT_EQ(edit->playlistFileArray(), (Files{"b.mp3", "a.mp3", added}));
    edit->performSegueWithIdentifier(ZKMusicPlayerStoryboard::kEditToMainSegue);
    clock.advance(1);
    EXPECT_EQ(feature->topViewController(), main);
    EXPECT_EQ(main->playlistFileArray(), (Files{"b.mp3", "a.mp3", added}));
    EXPECT_EQ(main->mediaPlayerCore()->playlistFileArray(), main->playlistFileArray());
    EXPECT_EQ(main->playlistTableView()->indexPathForSelectedRow(), plat::ui::IndexPath::forRow(0, 0));
    EXPECT_EQ(storedRow(), 0);
}

}  // namespace
