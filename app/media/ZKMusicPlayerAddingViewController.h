#pragma once
// The audio files of the Documents folder, subfolders included, that a dongle can play; the
// selected ones are appended to the playlist each time the screen goes away. Files already in
// the playlist are offered again. Entries are stored relative to Documents ("sub/song.mp3") so
// the player finds files in subfolders; rows show the file name. Its Done item goes back to the
// editing screen ("addToEdit").

#include "app/media/ZKMusicPlayerBaseViewController.h"
#include "platform/foundation/URL.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"

#include <memory>
#include <string>
#include <vector>

class ZKMusicPlayerAddingViewController : public ZKMusicPlayerBaseViewController,
                                          public plat::ui::TableViewDataSource,
                                          public plat::ui::TableViewDelegate {
public:
    // No playlist and no last played row until the screen appears.
    void commonInit() override {}
    void awakeFromNib() override { m_fileArray.clear(); }
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    // Appends the selected files, then stores the playlist.
    void setPlaylist() override;

    void reloadMoviesInAppDocFolder();
    static bool shouldAcceptMediaFileForLumoraDevice(const plat::URL& fileURL, bool isAudio);

    std::shared_ptr<plat::ui::TableView> fileTableView() const { return m_fileTableView.lock(); }
    const std::vector<std::string>& fileArray() const { return m_fileArray; }

    long tableViewNumberOfRowsInSection(plat::ui::TableView& tableView, long section) override;
    std::shared_ptr<plat::ui::TableViewCell> tableViewCellForRowAtIndexPath(plat::ui::TableView& tableView,
                                                                            const plat::ui::IndexPath& path) override;
    bool tableViewShouldIndentWhileEditingRowAtIndexPath(plat::ui::TableView&, const plat::ui::IndexPath&) override {
        return false;
    }

private:
    std::weak_ptr<plat::ui::TableView> m_fileTableView;
    std::vector<std::string> m_fileArray;
};
