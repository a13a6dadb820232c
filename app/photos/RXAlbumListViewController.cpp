/*
 * Gathers the albums through callbacks and shows them as table rows. Once the view has loaded and
 * both access checks pass, one request goes out per group type, and the albums that come back
 * collect in m_assetsGroups. The data source and delegate methods read that vector directly: row n
 * is element n, and an empty vector stands for the placeholder row. Choosing an album pushes its
 * thumbnail grid; cancelling closes the screen and posts a notification, which
 * RXImagePickerController passes on to its delegate.
 */
#include "app/photos/RXAlbumListViewController.h"

#include "app/photos/RXCancelButton.h"
#include "app/photos/RXImagePickerControllerDelegate.h"
#include "app/photos/RXTableNib.h"
#include "app/photos/RXThumbnailGridViewController.h"
#include "platform/core/NotificationCenter.h"
#include "platform/foundation/DeviceInfo.h"
#include "platform/foundation/Localized.h"
#include "platform/media/PhotoLibrary.h"
#include "platform/services/LocationManager.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Create.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Screen.h"

namespace {

const std::string kRXAlbumListNibName = "RXAlbumListViewController";
const std::string kRXAlbumListCellIdentifier = "Cell";
constexpr plat::ui::Size kRXAlbumListPreferredSize{320, 480};

// The group types asked for, one request each, in this order.
constexpr unsigned kRXAlbumListGroupTypes[] = {
    plat::media::AssetsGroupSavedPhotos, plat::media::AssetsGroupPhotoStream, plat::media::AssetsGroupLibrary,
    plat::media::AssetsGroupAlbum,       plat::media::AssetsGroupEvent,       plat::media::AssetsGroupFaces,
};

// Just these two statuses refuse. A user who has not decided yet passes, so the albums are still
// requested.
bool photoLibraryAllowed() {
    using plat::media::AuthorizationStatus;
    auto status = plat::media::PhotoLibrary::sharedPhotoLibrary().authorizationStatus();
    return status != AuthorizationStatus::Restricted && status != AuthorizationStatus::Denied;
}

// An undecided user passes whether or not the service is switched on. Once there is a decision,
// the service must be on and the status must not be Denied.
bool locationAllowed() {
    using plat::services::AuthorizationStatus;
    using plat::services::LocationManager;
    auto status = LocationManager::authorizationStatus();
    return status == AuthorizationStatus::NotDetermined ||
           (LocationManager::locationServicesEnabled() && status != AuthorizationStatus::Denied);
}

}  // namespace

std::shared_ptr<RXAlbumListViewController> RXAlbumListViewController::create() {
    return plat::ui::create<RXAlbumListViewController>();
}

void RXAlbumListViewController::init() {
    ViewController::init();
    setPreferredContentSize(kRXAlbumListPreferredSize);
}

void RXAlbumListViewController::loadView() {
    // shared_from_this needs an object already owned by a shared_ptr, so screens have to come from
    // create(). The same pointer serves as the table's data source and delegate.
    auto self = std::static_pointer_cast<RXAlbumListViewController>(shared_from_this());
    setView(RXTableFromNib(kRXAlbumListNibName, this, self, self, kRowHeight));
}

std::shared_ptr<plat::ui::TableView> RXAlbumListViewController::tableView() {
    return std::dynamic_pointer_cast<plat::ui::TableView>(view());
}

void RXAlbumListViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    setTitle("Photos");
    // Phones get Cancel on the refusal path too: without it the user could not leave.
    std::weak_ptr<RXAlbumListViewController> weak =
        std::static_pointer_cast<RXAlbumListViewController>(shared_from_this());
    // The button belongs to this screen's navigation item, so its action holds the screen weakly;
    // a strong pointer would make the two keep each other alive.
    RXAddCancelButtonOnPhones(*this, [weak] {
        if (auto self = weak.lock()) {
            self->cancel();
        }
    });
    if (checkAccess()) {
        enumerateGroups();
    }
}

// The photos are checked first and a refusal returns at once, so a user who refused both sees one
// alert, not two.
bool RXAlbumListViewController::checkAccess() {
    if (!photoLibraryAllowed()) {
        showError(plat::localized("Error"), plat::localized("No access permission to Camera Roll"));
        return false;
    }
    if (!locationAllowed()) {
        showError(plat::localized("Error"), plat::localized("No access permission to Location Service"));
        return false;
    }
    return true;
}

void RXAlbumListViewController::showError(const std::string& title, const std::string& message) {
    plat::ui::AlertView::create(title, message, {}, plat::localized("OK"))->show();
}

// Sends the requests without waiting for one to succeed before the next, so a group type that
// fails does not keep the others from being asked for. The callbacks hold the screen weakly, as it
// may be closed before they run.
void RXAlbumListViewController::enumerateGroups() {
    std::weak_ptr<RXAlbumListViewController> weak =
        std::static_pointer_cast<RXAlbumListViewController>(shared_from_this());
    auto& library = plat::media::AssetsLibrary::sharedLibrary();
    for (unsigned type : kRXAlbumListGroupTypes) {
        library.enumerateGroupsWithTypes(
            type,
            [weak](std::shared_ptr<plat::media::AssetsGroup> group, bool&) {
                auto self = weak.lock();
                if (!self) {
                    return;
                }
                // A null group marks the end of one request's albums. The table reloads at that
                // point, so it can fill in stages, one group type after another, rather than after
                // the last one.
                if (!group) {
                    self->tableView()->reloadData();
                } else if (group->numberOfAssets() > 0) {
                    self->m_assetsGroups.push_back(std::move(group));
                }
            },
            [weak](const plat::Error& error) {
                if (auto self = weak.lock()) {
                    // Error details may be absent or not an object, so the suggestion is read only
                    // from an object and is otherwise empty; the message then ends after the dash.
                    std::string recovery = error.userInfo.isObject()
                                               ? error.userInfo.get("NSLocalizedRecoverySuggestion", "").asString()
                                               : std::string();
                    self->showError("Error", "Album Error: " + error.localizedDescription + " - " + recovery);
                }
            });
    }
}

void RXAlbumListViewController::cancel() {
    // Closing comes before the post, so the screen is already on its way out when observers hear
    // of the cancel.
    dismissViewControllerAnimated(true);
    plat::NotificationCenter::defaultCenter().post(kRXAlbumListDidCancelNotification);
}

long RXAlbumListViewController::tableViewNumberOfRowsInSection(plat::ui::TableView&, long) {
    // An empty list still reports one row, which the cell method fills with the placeholder. This
    // count, the cell method and the selection check must agree on that case, or row 0 would index
    // an empty vector.
    return m_assetsGroups.empty() ? 1 : static_cast<long>(m_assetsGroups.size());
}

std::shared_ptr<plat::ui::TableViewCell> RXAlbumListViewController::tableViewCellForRowAtIndexPath(
    plat::ui::TableView& table, const plat::ui::IndexPath& path) {
    auto cell = table.dequeueReusableCellWithIdentifier(kRXAlbumListCellIdentifier);
    if (!cell) {
        cell = plat::ui::TableViewCell::create(plat::ui::TableViewCellStyle::Default, kRXAlbumListCellIdentifier);
    }
    // Cells are reused, so both branches set the same four things: text, image, accessory and
    // selection style. Leaving one out here would let a former album's poster or arrow show beside
    // the placeholder.
    if (m_assetsGroups.empty()) {
        cell->textLabel()->setText("No Photos");
        cell->imageView()->setImage(nullptr);
        cell->setAccessoryType(plat::ui::TableViewCellAccessoryType::None);
        cell->setSelectionStyle(plat::ui::TableViewCellSelectionStyle::None);
        return cell;
    }
    auto& group = *m_assetsGroups[static_cast<size_t>(path.row)];
    // The filter goes on before the count is read, so the number in the title covers photos only:
    // an album "Trip" with 12 photos reads "Trip (12)".
    group.setAssetsFilter(plat::media::AssetsFilter::AllPhotos);
    cell->textLabel()->setText(group.name() + " (" + std::to_string(group.numberOfAssets()) + ")");
    auto poster = group.posterImage();
    // A poster of zero width counts as none, and passing null clears whatever image a reused cell
    // still holds.
    cell->imageView()->setImage(poster.width() > 0 ? std::make_shared<const plat::Image>(std::move(poster)) : nullptr);
    cell->setAccessoryType(plat::ui::TableViewCellAccessoryType::DisclosureIndicator);
    cell->setSelectionStyle(plat::ui::TableViewCellSelectionStyle::Default);
    return cell;
}

std::optional<plat::ui::IndexPath> RXAlbumListViewController::tableViewWillSelectRowAtIndexPath(
    plat::ui::TableView&, const plat::ui::IndexPath& path) {
    // Returning no path refuses the selection, so a tap on the placeholder row does not go on to
    // open a grid.
    if (m_assetsGroups.empty()) {
        return std::nullopt;
    }
    return path;
}

void RXAlbumListViewController::tableViewDidSelectRowAtIndexPath(plat::ui::TableView&,
                                                                 const plat::ui::IndexPath& path) {
    // The range check also covers the placeholder: with no albums the size is 0, so row 0 is
    // already out of range.
    if (path.row < 0 || path.row >= static_cast<long>(m_assetsGroups.size())) {
        return;
    }
    if (auto navigation = navigationController()) {
        // The grid takes the album as a weak pointer, so m_assetsGroups has to go on holding it
        // while the grid is open.
        navigation->pushViewController(RXThumbnailGridViewController::create(m_assetsGroups[path.row]), true);
    }
}
