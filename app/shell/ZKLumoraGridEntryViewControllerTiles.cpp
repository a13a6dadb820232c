// The main screen's tiles: the capability table, the Wi-Fi mode mark, and the two collection
// views' touch feedback and insets.

#include "app/receivers/ImageLookup.h"
#include "app/receivers/ZKGenericDevice.h"
#include "app/receivers/ZKPrototypeDevice.h"
#include "app/shell/ZKLumoraGridEntryViewController.h"
#include "platform/core/DispatchQueue.h"
#include "platform/foundation/DeviceInfo.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/CollectionViewCell.h"
#include "platform/ui/CollectionViewFlowLayout.h"
#include "platform/ui/Device.h"
#include "platform/ui/ImageView.h"

#include <algorithm>
#include <array>
#include <utility>

namespace {

// Picks which of the two tile lists newBitmask appends a row to, and with that the collection view
// the tile appears in.
enum class TileList { Body, Footer };

// One possible tile. The key is looked up in the capability dictionary and handed to tileBlock,
// while picture is the base name that setupDataSource extends with "_gray" for a disabled tile.
// Key and picture may differ, as "tv" and "live" do.
struct TileRow {
    const char* key;
    TileList list;
    const char* picture;
    const char* title;       // on tablets
    const char* phoneTitle;  // on phones, when it differs
};

// Display order.
constexpr std::array<TileRow, 26> kTileTable = {{
    {"photo", TileList::Body, "photo", "Photo", nullptr},
    {"camera", TileList::Body, "camera", "Camera", nullptr},
    {"music", TileList::Body, "music", "Music", nullptr},
    {"video", TileList::Body, "video", "Video", nullptr},
    {"dlna", TileList::Footer, "dlna", "DLNA", nullptr},
    {"lumoair", TileList::Footer, "lumoair", "LumoAir", nullptr},
    {"setting", TileList::Footer, "setting", "Setting", nullptr},
    {"lumomirror", TileList::Footer, "lumomirror", "LumoMirror", nullptr},
    {"document", TileList::Body, "document", "Document", nullptr},
    {"web", TileList::Body, "web", "Web", nullptr},
    {"cloud_storage", TileList::Body, "cloudstorage", "Cloud Storage", "CloudS"},
    {"tv", TileList::Body, "live", "Live", nullptr},
    {"cloud_video", TileList::Body, "cloudvideo", "Cloud Video", "CloudV"},
    {"map", TileList::Body, "map", "Map", nullptr},
    {"split_screen", TileList::Body, "splitscreen", "Split Screen", nullptr},
    {"comment", TileList::Body, "comment", "Comment", nullptr},
    {"update", TileList::Body, "update", "Update", nullptr},
    {"social", TileList::Body, "social", "Social", nullptr},
    {"preference", TileList::Body, "preference", "Preference", nullptr},
    {"aircontrol", TileList::Body, "air_control", "Air Control", nullptr},
    {"airdisk", TileList::Body, "air_disk", "Air Disk", nullptr},
    {"game", TileList::Body, "game", "Game", nullptr},
    {"airsetup", TileList::Body, "air_setting", "Air Setup", nullptr},
    {"radio", TileList::Body, "live_radio", "Radio", nullptr},
    {"airview", TileList::Body, "airview", "Air View", nullptr},
    {"help", TileList::Body, "help", "Help", nullptr},
}};

// Links one bit of the older numeric capability mask to the key of a row in kTileTable.
struct MaskBit {
    uint32_t bit;
    const char* key;
};

// Order here has no effect on the screen, since newBitmask walks kTileTable. A set bit without an
// entry, such as 0x8000, is ignored. Keys without a bit, such as "game" or "airdisk", can only
// come from a capability dictionary. A key added here needs a row of the same spelling in
// kTileTable, or its bit produces no tile.
constexpr std::array<MaskBit, 19> kTileMaskBits = {{
    {0x1, "photo"},
    {0x2, "camera"},
    {0x4, "music"},
    {0x8, "video"},
    {0x10, "dlna"},
    {0x20, "lumomirror"},
    {0x40, "document"},
    {0x80, "web"},
    {0x100, "setting"},
    {0x200, "lumoair"},
    {0x400, "cloud_video"},
    {0x800, "map"},
    {0x1000, "cloud_storage"},
    {0x2000, "tv"},
    {0x4000, "split_screen"},
    {0x10000, "comment"},
    {0x20000, "update"},
    {0x100000, "social"},
    {0x400000, "preference"},
}};

// The receiver's own access points.
constexpr std::array<const char*, 3> kTileDirectAddresses = {"192.168.203.1", "192.168.111.1", "192.168.168.1"};

// The result can be empty, and each caller settles that for itself: a new tile is added without an
// icon, a tile being marked keeps the icon it has, and the Wi-Fi mark is cleared.
std::optional<plat::Image> tilePicture(const std::string& name) {
    return ImageLookup::imageNamed(name, "");
}

}  // namespace

// Rebuilds both tile lists for the given receiver and then refreshes the views. With a null device
// no tile is added and the Wi-Fi mark is hidden.
void ZKLumoraGridEntryViewController::validateCollectionViewCellData(const std::shared_ptr<ZKPrototypeDevice>& device) {
    // Not while a screen comes or goes: a second dismissal would be refused.
    if (auto presented = presentedViewController(); presented && presented->isAppeared()) {
        dismissViewControllerAnimated(false);
    }
    // setupDataSource only appends, so the reset has to come before the lists are filled again.
    resetAllCollectionViews();
    if (device) {
        // A dictionary takes precedence over the numeric mask, even when it is present but empty;
        // in that case no tile is built. The mask is read only when the device has no dictionary
        // at all.
        if (const auto& capabilities = device->bitmaskDictionary()) {
            newBitmask(*capabilities);
        } else {
            oldBitmask(device->serviceBitMask());
        }
    }
    if (m_wifiModeImageView) {
        // Only a ZKGenericDevice gets the mark. One without an address is compared as an empty
        // string, matches none of the direct addresses and so shows the client picture.
        if (device && device->isKindOfClass(ZKGenericDevice::kClassName)) {
            const auto address = device->ipAddress().value_or("");
            const bool direct = std::find(kTileDirectAddresses.begin(), kTileDirectAddresses.end(), address) !=
                                kTileDirectAddresses.end();
            const auto picture = tilePicture(direct ? "wifi_direct_mode" : "wifi_client_mode");
            m_wifiModeImageView->setImage(picture ? std::make_shared<const plat::Image>(*picture) : nullptr);
            m_wifiModeImageView->setHidden(false);
        } else {
            m_wifiModeImageView->setHidden(true);
        }
    }
    // Reloading waits until the lists are complete. Either view may still be null, in which case
    // the lists are filled all the same.
    if (m_bodyCollectionView) {
        m_bodyCollectionView->reloadData();
    }
    if (m_footerCollectionView) {
        m_footerCollectionView->reloadData();
    }
}

// Turns the mask into the dictionary form so that newBitmask is the single place that builds
// tiles. Only set bits are entered, so a receiver known by its mask gets enabled tiles and no gray
// ones. For example, 0x21 gives "photo" and "lumomirror", both "enable": one body tile and one
// footer tile.
void ZKLumoraGridEntryViewController::oldBitmask(uint32_t mask) {
    StringDictionary capabilities;
    for (const auto& [bit, key] : kTileMaskBits) {
        if (mask & bit) {
            capabilities[key] = "enable";
        }
    }
    newBitmask(capabilities);
}

// A key has three outcomes: missing means no tile, "enable" means a working tile, and any other
// value means a gray tile that can't be tapped. The loop runs over kTileTable and not over the
// dictionary, which keeps the display order fixed and drops unknown keys.
void ZKLumoraGridEntryViewController::newBitmask(const StringDictionary& capabilities) {
    // A system that reports no idiom gets the phone titles.
    const bool phone = plat::ui::Device::currentDevice().userInterfaceIdiom() != plat::UserInterfaceIdiom::pad;
    const bool gameSupported = systemVersionNumber() >= 7.0;
    for (const auto& row : kTileTable) {
        const std::string key = row.key;
        if (key == "game" && !gameSupported) {
            continue;
        }
        const auto found = capabilities.find(key);
        if (found == capabilities.end()) {
            continue;
        }
        // The chosen title is also the tile's name, which later goes to getCurrentLumoraString for
        // usage counting. A new title that doesn't lowercase to its key, like "CloudS" for
        // "cloud_storage", needs an entry in that method's map too.
        const char* title = phone && row.phoneTitle ? row.phoneTitle : row.title;
        auto& tiles = row.list == TileList::Body ? m_bodyCellAppDataArray : m_footerCellAppDataArray;
        setupDataSource(tiles, row.picture, title, found->second == "enable", tileBlock(key));
    }
}

// Appends one tile and never looks for an existing one. A disabled "photo" tile takes the picture
// "photo_gray"; if a picture isn't found the tile is still added, so the list doesn't depend on
// the artwork.
void ZKLumoraGridEntryViewController::setupDataSource(Tiles& tiles, const std::string& imageName,
                                                      const std::string& appName, bool enabled,
                                                      ZKLumoraGridEntryCellData::Block block) {
    auto icon = tilePicture(enabled ? imageName : imageName + "_gray");
    tiles.push_back(
        std::make_shared<ZKLumoraGridEntryCellData>(std::move(icon), appName, false, enabled, std::move(block)));
}

// Swaps a body tile's icon for its "new" version; footer tiles aren't searched. The title must
// equal the tile's name exactly, case included, and the picture name is built from that name:
// "Photo" looks for "photo_new". The first match ends the search.
void ZKLumoraGridEntryViewController::updateIconWithNewTagForGridCell(const std::string& title) {
    // While this set exists, titles are also kept for markTilesAwaitingTheBuild, because the tile
    // may not be in the list yet. Being a set, it keeps a repeated title once.
    if (m_marksAwaitingTiles) {
        m_marksAwaitingTiles->insert(title);
    }
    for (size_t index = 0; index < m_bodyCellAppDataArray.size(); ++index) {
        const auto& tile = m_bodyCellAppDataArray[index];
        if (tile->name() != title) {
            continue;
        }
        auto icon = tilePicture(lowercased(tile->name()) + "_new");
        if (!icon) {
            return;
        }
        tile->setIcon(std::move(icon));
        // Only this item is redrawn. Its position in the body list serves as the item index in
        // section 0.
        if (m_bodyCollectionView) {
            m_bodyCollectionView->reloadItemsAtIndexPaths({plat::ui::IndexPath::forItem(static_cast<long>(index), 0)});
        }
        return;
    }
}

// Applies the titles collected while the tiles were not ready, so it has to run after the lists
// are filled.
void ZKLumoraGridEntryViewController::markTilesAwaitingTheBuild() {
    // The member is emptied before the loop, so the calls below don't collect the same titles
    // again and later marks go straight to the tiles.
    const auto marks = std::exchange(m_marksAwaitingTiles, std::nullopt);
    for (const auto& title : marks.value_or(std::set<std::string>{})) {
        updateIconWithNewTagForGridCell(title);
    }
}

// Finds the tile behind an index path. Rows past the end wrap around: with 5 tiles, row 7 gives
// tile 2. An unknown view, an empty list or a negative row gives null; the empty check also keeps
// the modulo from dividing by zero.
std::shared_ptr<ZKLumoraGridEntryCellData> ZKLumoraGridEntryViewController::tileAt(const plat::ui::CollectionView& view,
                                                                                   const plat::ui::IndexPath& path) {
    const auto* tiles = tilesOf(view);
    if (!tiles || tiles->empty() || path.row < 0) {
        return nullptr;
    }
    return (*tiles)[static_cast<size_t>(path.row) % tiles->size()];
}

bool ZKLumoraGridEntryViewController::collectionViewShouldHighlightItemAtIndexPath(plat::ui::CollectionView& view,
                                                                                   const plat::ui::IndexPath& path) {
    const auto tile = tileAt(view, path);
    return tile && tile->isEnable();
}

// This is what keeps gray tiles from opening: collectionViewDidSelectItemAtIndexPath checks that a
// tile exists but not that it is enabled.
bool ZKLumoraGridEntryViewController::collectionViewShouldSelectItemAtIndexPath(plat::ui::CollectionView& view,
                                                                                const plat::ui::IndexPath& path) {
    const auto tile = tileAt(view, path);
    return tile && tile->isEnable();
}

void ZKLumoraGridEntryViewController::collectionViewDidHighlightItemAtIndexPath(plat::ui::CollectionView& view,
                                                                                const plat::ui::IndexPath& path) {
    if (auto cell = view.cellForItemAtIndexPath(path)) {
        if (auto overlay = cell->viewWithTag(kCellPressedTag)) {
            overlay->setHidden(false);
        }
    }
}

// The pressed overlay is removed after a delay, so even a very short tap stays visible. The cell
// is held weakly and may be gone by then.
void ZKLumoraGridEntryViewController::collectionViewDidUnhighlightItemAtIndexPath(plat::ui::CollectionView& view,
                                                                                  const plat::ui::IndexPath& path) {
    auto cell = view.cellForItemAtIndexPath(path);
    if (!cell) {
        return;
    }
    plat::DispatchQueue::main().after(kCellFeedbackDelay, [weakCell = std::weak_ptr(cell)] {
        if (auto cell = weakCell.lock()) {
            if (auto overlay = cell->viewWithTag(kCellPressedTag)) {
                overlay->setHidden(true);
            }
        }
    });
}

void ZKLumoraGridEntryViewController::collectionViewDidSelectItemAtIndexPath(plat::ui::CollectionView& view,
                                                                             const plat::ui::IndexPath& path) {
    // The deselection is queued before the early return below, so the selection is cleared even
    // when the tap opens nothing. Screen and view are captured weakly, so a pending call doesn't
    // keep either of them alive.
    auto weakView = std::weak_ptr(std::static_pointer_cast<plat::ui::CollectionView>(view.shared_from_this()));
    plat::DispatchQueue::main().after(kCellFeedbackDelay, [weak = weakSelf(), weakView, path] {
        auto screen = weak.lock();
        auto view = weakView.lock();
        if (screen && view) {
            screen->collectionViewDidDeselectItemAtIndexPath(*view, path);
        }
    });
    // The shared pointer keeps the tile alive through execute() and the name() call after it, even
    // if the tile's action rebuilds the lists.
    const auto tile = tileAt(view, path);
    // A screen presented over the grid holds it: a tile behind it opens nothing.
    if (!tile || presentedViewController()) {
        return;
    }
    cancelSupportListRetry();
    tile->execute();
    setCurrentDateAndCurrnetLumoraState(tile->name());
}

void ZKLumoraGridEntryViewController::collectionViewDidDeselectItemAtIndexPath(plat::ui::CollectionView& view,
                                                                               const plat::ui::IndexPath& path) {
    if (auto cell = view.cellForItemAtIndexPath(path)) {
        cell->setSelected(false);
    }
}

// Centres the footer tiles by splitting the unused width between both sides; other views keep the
// fixed side inset. With 4 tiles of width 70, spacing 10 and a view 400 wide, 310 is used and 90
// is free, so each side gets 45. When the tiles fill or exceed the width, kSideInset stays.
std::optional<plat::EdgeInsets> ZKLumoraGridEntryViewController::collectionViewLayoutInsetForSectionAtIndex(
    plat::ui::CollectionView& view, plat::ui::CollectionViewFlowLayout& layout, long) {
    plat::EdgeInsets insets{0, kSideInset, 0, kSideInset};
    if (&view != m_footerCollectionView.get()) {
        return insets;
    }
    const double count = static_cast<double>(m_footerCellAppDataArray.size());
    const double used = count * layout.itemSize.width + (count - 1) * layout.minimumLineSpacing;
    const double free = view.frame().size.width - used;
    if (free > 0) {
        insets.left = insets.right = free / 2;
    }
    return insets;
}
