#pragma once
// The base of the music screens. The playlist lives in the user defaults ("playlistSource", the
// file names relative to Documents in play order, and "playlistLastPlayedIndex"); each screen
// loads it when it appears and stores it when it goes away, which is the only way it passes from
// one screen to another. Creation runs commonInit, which a subclass may replace. The navigation
// controller's toolbar is shown while a screen with toolbar items is on top.

#include "app/shell/ZKBaseViewControllerInTabbarController.h"
#include "platform/ui/IndexPath.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace plat::ui {
class TableView;
class TableViewCell;
}  // namespace plat::ui

class ZKMusicPlayerBaseViewController : public ZKBaseViewControllerInTabbarController {
public:
    inline static const std::string kPlaylistSourceKey = "playlistSource";
    inline static const std::string kPlaylistLastPlayedIndexKey = "playlistLastPlayedIndex";
    inline static const std::string kCellIdentifier = "cell";
    // A row no screen shows or selects.
    static constexpr long kNoRow = 32767;

    // Runs commonInit after the base's set-up.
    void init() override;
    // An empty playlist, last played row kNoRow.
    virtual void commonInit();
    // The stored playlist; the stored row is taken only when it is below the playlist's count.
    void getPlaylist();
    // Stores the playlist and the last played row (0 for none) and writes the defaults out.
    virtual void setPlaylist();

    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    Items leftItems() override;
    Items rightItems() override;

    std::vector<std::string>& playlistFileArray() { return m_playlistFileArray; }
    void setPlaylistFileArray(std::vector<std::string> files) { m_playlistFileArray = std::move(files); }
    const std::optional<plat::ui::IndexPath>& lastPlayedIndex() const { return m_lastPlayedIndex; }
    void setLastPlayedIndex(std::optional<plat::ui::IndexPath> indexPath) { m_lastPlayedIndex = indexPath; }

protected:
    // A table filling the screen's view whose "cell" rows are ZKPlaylistTableViewCell.
    std::shared_ptr<plat::ui::TableView> makePlaylistTable();
    // Insets the table by what of it the navigation controller's bars cover, measured, so that its
    // rows start below the navigation bar and end above a shown toolbar.
    void insetTableUnderBars(plat::ui::TableView& table);
    // A "cell" row showing the entry's file name.
    static std::shared_ptr<plat::ui::TableViewCell> playlistCell(plat::ui::TableView& tableView,
                                                                 const plat::ui::IndexPath& path,
                                                                 const std::string& entry);

private:
    std::vector<std::string> m_playlistFileArray;
    std::optional<plat::ui::IndexPath> m_lastPlayedIndex;
};
