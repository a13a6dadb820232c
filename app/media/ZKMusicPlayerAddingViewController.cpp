/*
 * Lists the audio files under Documents in a table that stays in edit mode and adds the ticked
 * ones to the playlist. On each appearance the base first loads the stored playlist, then the
 * folder is walked again and the rows are reloaded. Table rows are indexes into m_fileArray, so
 * the cells and setPlaylist both depend on that array matching what the table shows. The additions
 * are written when the base's viewWillDisappear calls the virtual setPlaylist.
 */
#include "app/media/ZKMusicPlayerAddingViewController.h"

#include "app/media/ZKMusicPlayerStoryboard.h"
#include "app/receivers/ZKGenericDevice.h"
#include "app/receivers/Zorkon.h"
#include "app/sending/ZKMediaPlayerCore.h"
#include "platform/foundation/DirectoryEnumerator.h"
#include "platform/foundation/Localized.h"
#include "platform/foundation/Paths.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TableView.h"

void ZKMusicPlayerAddingViewController::viewDidLoad() {
    ZKMusicPlayerBaseViewController::viewDidLoad();
    auto table = makePlaylistTable();
    auto self = std::dynamic_pointer_cast<ZKMusicPlayerAddingViewController>(shared_from_this());
    table->setDataSource(self);
    table->setDelegate(self);
    table->setEditing(true);
    // The field is weak: once this method returns, the view that makePlaylistTable added the table
    // to keeps it alive.
    m_fileTableView = table;
    // Back to the editing screen through "addToEdit", which appends the selection on the way.
    navigationItem().setLeftBarButtonItem(plat::ui::BarButtonItem::withSystemItem(
        plat::ui::BarButtonSystemItem::Done, [weak = std::weak_ptr(self)](plat::ui::BarButtonItem&) {
            if (auto screen = weak.lock()) {
                screen->performSegueWithIdentifier(ZKMusicPlayerStoryboard::kAddToEditSegue);
            }
        }));
}

void ZKMusicPlayerAddingViewController::viewWillAppear(bool animated) {
    ZKMusicPlayerBaseViewController::viewWillAppear(animated);
    // Comes after the base call, which shows or hides the toolbar that the inset is measured
    // against.
    if (auto table = fileTableView()) {
        insetTableUnderBars(*table);
    }
    reloadMoviesInAppDocFolder();
}

// A dongle's formats, whatever receiver is connected.
bool ZKMusicPlayerAddingViewController::shouldAcceptMediaFileForLumoraDevice(const plat::URL& fileURL, bool isAudio) {
    // Created on the first call and shared by later ones, so the walk does not build a device per
    // file.
    static const std::shared_ptr<ZKPrototypeDevice> dongle = ZKGenericDevice::create();
    return ZKMediaPlayerCore::shouldAcceptMediaFile(fileURL, isAudio, dongle);
}

void ZKMusicPlayerAddingViewController::reloadMoviesInAppDocFolder() {
    m_fileArray.clear();
    const auto documents = plat::paths::documents();
    // An entry that cannot be read is skipped and the walk goes on.
    plat::DirectoryEnumerator walk(
        documents, plat::DirectoryEnumerationSkipsHiddenFiles | plat::DirectoryEnumerationSkipsPackageDescendants,
        [](const std::filesystem::path&, std::error_code) { return true; });
    while (auto entry = walk.nextObject()) {
        if (shouldAcceptMediaFileForLumoraDevice(plat::URL::fileURLWithPath(entry->string()), true)) {
            // With /docs as the folder, /docs/sub/song.mp3 is kept as sub/song.mp3.
            m_fileArray.push_back(entry->lexically_relative(documents).generic_string());
        }
    }
    if (m_fileArray.empty()) {
        Zorkon::showSimpleAlertMessageWithTitle(
            "", plat::localized("Please use itune sync to move your multimedia files from Mac/PC here."));
    }
    if (auto table = fileTableView()) {
        table->reloadData();
    }
}

// The rows have to be added before the base stores the list. A second call with the same rows
// still selected would append them again.
void ZKMusicPlayerAddingViewController::setPlaylist() {
    if (auto table = fileTableView()) {
        for (const auto& path : table->indexPathsForSelectedRows()) {
            if (path.row >= 0 && path.row < static_cast<long>(m_fileArray.size())) {
                playlistFileArray().push_back(m_fileArray[static_cast<size_t>(path.row)]);
            }
        }
    }
    ZKMusicPlayerBaseViewController::setPlaylist();
}

long ZKMusicPlayerAddingViewController::tableViewNumberOfRowsInSection(plat::ui::TableView&, long) {
    return static_cast<long>(m_fileArray.size());
}

std::shared_ptr<plat::ui::TableViewCell> ZKMusicPlayerAddingViewController::tableViewCellForRowAtIndexPath(
    plat::ui::TableView& tableView, const plat::ui::IndexPath& path) {
    return playlistCell(tableView, path, m_fileArray.at(static_cast<size_t>(path.row)));
}
