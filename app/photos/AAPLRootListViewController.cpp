/*
 * Lists all photos and the albums in a table, opens a grid for the chosen row and reports the
 * asset tapped there to the picker delegate. Section 0 is the single All Photos row; section n
 * from 1 up uses entry n - 1 of the fetch results and titles. prepareForSegue stores the result
 * given to the grid and a closure that can fetch it again, and imageDidSelected later looks up the
 * tapped asset with them. Taps and cancelling both arrive as notifications. Library changes
 * replace the album lists on the main queue and reload the table.
 */
#include "app/photos/AAPLRootListViewController.h"

#include "app/photos/AAPLAssetGridViewController.h"
#include "app/photos/RXCancelButton.h"
#include "app/photos/RXNavigationBarInset.h"
#include "platform/core/DispatchQueue.h"
#include "platform/foundation/DeviceInfo.h"
#include "platform/foundation/Localized.h"
#include "platform/foundation/Log.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Create.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextField.h"

namespace {

const std::string kAAPLAllPhotosCellIdentifier = "AllPhotosCell";
const std::string kAAPLCollectionCellIdentifier = "CollectionCell";
// Chosen in tableViewDidSelectRowAtIndexPath and compared again in prepareForSegue, which ignores
// other identifiers.
const std::string kAAPLShowAllPhotosSegue = "showAllPhotos";
const std::string kAAPLShowCollectionSegue = "showCollection";

}  // namespace

std::shared_ptr<AAPLRootListViewController> AAPLRootListViewController::create() {
    return plat::ui::create<AAPLRootListViewController>();
}

AAPLRootListViewController::~AAPLRootListViewController() {
    // Ends the two notification registrations made in awakeFromNib.
    plat::NotificationCenter::defaultCenter().removeObserver(this);
}

void AAPLRootListViewController::loadView() {
    auto table = plat::ui::TableView::create(plat::ui::Screen::mainScreen().bounds());
    table->registerCellStyle(kAAPLAllPhotosCellIdentifier, plat::ui::TableViewCellStyle::Default);
    table->registerCellStyle(kAAPLCollectionCellIdentifier, plat::ui::TableViewCellStyle::Default);
    auto self = std::static_pointer_cast<AAPLRootListViewController>(shared_from_this());
    table->setDataSource(std::static_pointer_cast<plat::ui::TableViewDataSource>(self));
    table->setDelegate(std::static_pointer_cast<plat::ui::TableViewDelegate>(self));
    RXInsetBelowNavigationBar(*table);
    setView(table);
}

std::shared_ptr<plat::ui::TableView> AAPLRootListViewController::tableView() {
    return std::dynamic_pointer_cast<plat::ui::TableView>(view());
}

void AAPLRootListViewController::awakeFromNib() {
    ViewController::awakeFromNib();
    auto& library = plat::media::PhotoLibrary::sharedPhotoLibrary();
    // These two lists run in parallel: a fetch result added here needs a title at the same
    // position, as both are read with section - 1.
    m_collectionsFetchResults = {library.fetchAlbums()};
    m_collectionsLocalizedTitles = {plat::localized("Albums")};
    auto self = std::static_pointer_cast<AAPLRootListViewController>(shared_from_this());
    // The handlers below are held by the navigation item and the notification center. A strong
    // pointer in them would keep this controller alive, and its destructor, which removes the
    // observers, would not run.
    std::weak_ptr<AAPLRootListViewController> weak = self;
    library.registerChangeObserver(std::static_pointer_cast<plat::media::PhotoLibraryChangeObserver>(self));

    RXAddCancelButtonOnPhones(*this, [weak] {
        if (auto self = weak.lock()) {
            self->cancel();
        }
    });
    navigationItem().setLeftBarButtonItem(
        plat::ui::BarButtonItem::withSystemItem(plat::ui::BarButtonSystemItem::Add, [weak](plat::ui::BarButtonItem&) {
            if (auto self = weak.lock()) {
                self->handleAddButtonItem();
            }
        }));

    auto& center = plat::NotificationCenter::defaultCenter();
    // No particular object is named, since the grid posts a new dictionary as the object for each
    // tap.
    center.addObserver(weak, kRXThumbnailImageViewDidsingleTappedNotification, nullptr,
                       [weak](const plat::Notification& notification) {
                           if (auto self = weak.lock()) {
                               self->imageDidSelected(notification);
                           }
                       });
    center.addObserver(weak, kRXAlbumListDidCancelNotification, nullptr, [weak](const plat::Notification&) {
        if (auto self = weak.lock()) {
            self->albumDidCancel();
        }
    });
}

// Table

long AAPLRootListViewController::numberOfSectionsInTableView(plat::ui::TableView&) {
    // One album result gives two sections: All Photos and Albums.
    return 1 + static_cast<long>(collectionsFetchResults().size());
}

std::string AAPLRootListViewController::tableViewTitleForHeaderInSection(plat::ui::TableView&, long section) {
    const auto& titles = collectionsLocalizedTitles();
    // Section 0 has no header. Section 1 reads titles[0], and a section past the list gets an
    // empty title.
    if (section < 1 || section > static_cast<long>(titles.size())) {
        return {};
    }
    return titles[static_cast<size_t>(section - 1)];
}

long AAPLRootListViewController::tableViewNumberOfRowsInSection(plat::ui::TableView&, long section) {
    if (section == 0) {
        return 1;
    }
    const auto& results = collectionsFetchResults();
    return section <= static_cast<long>(results.size()) ? results[static_cast<size_t>(section - 1)].count() : 0;
}

std::shared_ptr<plat::ui::TableViewCell> AAPLRootListViewController::tableViewCellForRowAtIndexPath(
    plat::ui::TableView& table, const plat::ui::IndexPath& path) {
    // Section 0 has to return before the subtraction below, because 0 - 1 cast to size_t would be
    // a huge index.
    if (path.section == 0) {
        auto cell = table.dequeueReusableCellWithIdentifier(kAAPLAllPhotosCellIdentifier, path);
        cell->textLabel()->setText(plat::localized("All Photos"));
        return cell;
    }
    auto cell = table.dequeueReusableCellWithIdentifier(kAAPLCollectionCellIdentifier, path);
    const auto& results = collectionsFetchResults();
    const auto& collections = results.at(static_cast<size_t>(path.section - 1));
    cell->textLabel()->setText(collections.objectAtIndex(path.row)->localizedTitle);
    return cell;
}

void AAPLRootListViewController::tableViewDidSelectRowAtIndexPath(plat::ui::TableView&,
                                                                  const plat::ui::IndexPath& path) {
    // The path is copied to the heap because the sender travels as an untyped shared pointer.
    // prepareForSegue casts it back without a check, so a sender for the album segue must be an
    // IndexPath.
    performSegueWithIdentifier(path.section == 0 ? kAAPLShowAllPhotosSegue : kAAPLShowCollectionSegue,
                               std::make_shared<plat::ui::IndexPath>(path));
}

void AAPLRootListViewController::prepareForSegue(plat::ui::StoryboardSegue& segue,
                                                 const std::shared_ptr<void>& sender) {
    auto grid = std::dynamic_pointer_cast<AAPLAssetGridViewController>(segue.destinationViewController());
    if (!grid) {
        return;
    }
    if (segue.identifier() == kAAPLShowAllPhotosSegue) {
        // Oldest first: the library's own order for a media-type fetch.
        m_fetchAgain = [] {
            return plat::media::PhotoLibrary::sharedPhotoLibrary().fetchAssetsWithMediaType(
                plat::media::AssetMediaType::Image);
        };
        // The grid gets the same result that is kept here. The grid updates its own one on library
        // changes, while this one stays as fetched until imageDidSelected needs a newer one.
        setFetchResults(m_fetchAgain());
        grid->setAssetsFetchResults(fetchResults());
    } else if (segue.identifier() == kAAPLShowCollectionSegue && sender) {
        const auto& path = *std::static_pointer_cast<plat::ui::IndexPath>(sender);
        const auto& results = collectionsFetchResults();
        // The album lists can be replaced by a library change, so section and row are checked
        // against the current ones. A path that no longer fits leaves the stored result and
        // closure as they were.
        if (path.section < 1 || path.section > static_cast<long>(results.size())) {
            return;
        }
        const auto& collections = results[static_cast<size_t>(path.section - 1)];
        if (path.row < 0 || path.row >= collections.count()) {
            return;
        }
        auto collection = *collections.objectAtIndex(path.row);
        // The album is captured by value, so fetching again does not depend on lists that
        // applyChange may have replaced.
        m_fetchAgain = [collection] {
            return plat::media::PhotoLibrary::sharedPhotoLibrary().fetchAssetsInAssetCollection(collection);
        };
        setFetchResults(m_fetchAgain());
        grid->setAssetsFetchResults(fetchResults());
        // Set only for an album. The grid's handleAddButtonItem puts new pictures into it, and
        // under All Photos they go to the library alone.
        grid->setAssetCollection(collection);
    }
}

// Results

void AAPLRootListViewController::imageDidSelected(const plat::Notification& notification) {
    // Comes before the checks, so the picker closes even when there is nothing to report or no
    // delegate to take it.
    dismissViewControllerAnimated(true);
    auto delegate = pickerDelegate();
    auto tapped = RXTappedAsset(notification.userInfo);
    if (!delegate || !delegate->respondsToRXImagePickerDidSelectAssets() || !notification.object || !tapped) {
        return;
    }
    auto results = fetchResults();
    long index = results.indexOfObject(*tapped);
    // If two photos were fetched and a third arrived and was tapped, the stored result does not
    // hold it. The fresh fetch does, and both the index and the list sent on then come from that
    // fetch.
    if (index == Assets::kNotFound && m_fetchAgain) {
        // Added to the library while the grid was shown: look again in a fresh fetch.
        results = m_fetchAgain();
        setFetchResults(results);
        index = results.indexOfObject(*tapped);
    }
    // Still missing, for example deleted in the meantime: the delegate is not called.
    if (index == Assets::kNotFound) {
        return;
    }
    // Copied in the order of the results, because the index passed along is a position in this
    // very list.
    std::vector<plat::media::PhotoAsset> assets;
    for (const auto& asset : results.objects()) {
        assets.push_back(*asset);
    }
    delegate->RXImagePickerDidSelectAssets(assets, index, std::nullopt);
}

void AAPLRootListViewController::cancel() {
    dismissViewControllerAnimated(true);
    // The delegate is not told here. albumDidCancel, registered for this notification in
    // awakeFromNib, does that, so the notification has the same effect when it is posted from
    // elsewhere.
    plat::NotificationCenter::defaultCenter().post(kRXAlbumListDidCancelNotification);
}

void AAPLRootListViewController::albumDidCancel() {
    dismissViewControllerAnimated(true);
    auto delegate = pickerDelegate();
    // The delegate may be gone or may not take this call, so both are checked first.
    if (delegate && delegate->respondsToRXImagePickerDidCancel()) {
        delegate->RXImagePickerDidCancel();
    }
}

void AAPLRootListViewController::handleAddButtonItem() {
    auto alert =
        plat::ui::AlertController::create(plat::localized("New Album"), "", plat::ui::AlertControllerStyle::Alert);
    alert->addAction(plat::ui::AlertAction::create(plat::localized("Cancel"), plat::ui::AlertActionStyle::Cancel));
    alert->addTextFieldWithConfigurationHandler(
        [](plat::ui::TextField& field) { field.setPlaceholder(plat::localized("Album Name")); });
    // The alert owns its actions, so an action holding the alert strongly would form a cycle and
    // neither would be freed.
    std::weak_ptr<plat::ui::AlertController> weakAlert = alert;
    alert->addAction(plat::ui::AlertAction::create(
        plat::localized("Create"), plat::ui::AlertActionStyle::Default, [weakAlert](plat::ui::AlertAction&) {
            auto alert = weakAlert.lock();
            // front() on an empty list is undefined, so a missing text field ends the action here.
            if (!alert || alert->textFields().empty()) {
                return;
            }
            std::string title = alert->textFields().front()->text();
            plat::Error error;
            // The table is not touched here: the album lists are replaced only in applyChange,
            // once the library reports a change.
            if (!plat::media::PhotoLibrary::sharedPhotoLibrary().createAlbum(title, &error)) {
                plat::log("Error creating album: " + error.localizedDescription);
            }
        }));
    presentViewController(alert, true);
}

// Library changes

void AAPLRootListViewController::photoLibraryDidChange(const plat::media::PhotoLibraryChange& change) {
    std::weak_ptr<AAPLRootListViewController> weak =
        std::static_pointer_cast<AAPLRootListViewController>(shared_from_this());
    // The change is copied into the block and the controller is held weakly, so one that closes
    // before the main queue runs the block is skipped.
    plat::DispatchQueue::main().async([weak, change] {
        if (auto self = weak.lock()) {
            self->applyChange(change);
        }
    });
}

void AAPLRootListViewController::applyChange(const plat::media::PhotoLibraryChange& change) {
    // Works on a copy and stores it only if an entry was replaced, so a change that concerns no
    // album list causes no reload. Entries are replaced in place, which keeps them lined up with
    // their titles.
    auto results = collectionsFetchResults();
    bool replaced = false;
    for (auto& collections : results) {
        if (auto details = change.changeDetailsForFetchResult(collections)) {
            collections = details->fetchResultAfterChanges;
            replaced = true;
        }
    }
    if (replaced) {
        setCollectionsFetchResults(std::move(results));
        // Without a loaded view the new lists are simply kept, and the table reads them when it is
        // first filled.
        if (isViewLoaded()) {
            tableView()->reloadData();
        }
    }
}
