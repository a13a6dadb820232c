/*
 * Drives a grid of thumbnails from one fetch result that is set from outside. awakeFromNib makes
 * the image manager and starts observing the library, and viewWillAppear turns the item size into
 * the pixel size that cell requests and caching share. Appearing and scrolling both lead to
 * updateCachedAssets, which compares the wanted window with the last one. A library change swaps
 * the fetch result first, then updates the collection view, then drops the cache. A tap leaves as
 * a notification, not as a direct call.
 */
#include "app/photos/AAPLAssetGridViewController.h"

#include "app/photos/AAPLGridViewCell.h"
#include "app/photos/Convenience.h"
#include "app/photos/RXImagePickerControllerDelegate.h"
#include "app/photos/RXNavigationBarInset.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/NotificationCenter.h"
#include "platform/foundation/Log.h"
#include "platform/graphics/Color.h"
#include "platform/ui/Create.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Screen.h"

#include <cmath>
#include <random>

namespace {

// loadView registers the cell class under this name and the data source dequeues by it, so the two
// must stay the same.
const std::string kAAPLGridCellIdentifier = "Cell";

// Set each time a grid is about to appear; touched on the main thread only.
plat::media::TargetSize gAAPLThumbnailSize{AAPLAssetGridViewController::kItemSize.width,
                                           AAPLAssetGridViewController::kItemSize.height};

// A colour of full saturation and brightness from a hue in [0, 1).
plat::Color aaplColorWithHue(double hue) {
    // The whole part of h picks one of six sectors, which fixes the full and the zero channel; x
    // is the ramp of the third. Hue 0.25 gives h 1.5 and x 1 - |1.5 - 1| = 0.5, so case 1 returns
    // {0.5, 1, 0}.
    double h = hue * 6;
    double x = 1 - std::fabs(std::fmod(h, 2) - 1);
    switch (static_cast<int>(h)) {
        case 0:
            return {1, x, 0, 1};
        case 1:
            return {x, 1, 0, 1};
        case 2:
            return {0, 1, x, 1};
        case 3:
            return {0, x, 1, 1};
        case 4:
            return {x, 0, 1, 1};
        // Sector 5. A hue of exactly 1 would land here as well, with h 6 and x 0, and give the
        // same red as hue 0.
        default:
            return {1, 0, x, 1};
    }
}

}  // namespace

std::shared_ptr<AAPLAssetGridViewController> AAPLAssetGridViewController::create() {
    return plat::ui::create<AAPLAssetGridViewController>();
}

AAPLAssetGridViewController::~AAPLAssetGridViewController() = default;

void AAPLAssetGridViewController::loadView() {
    auto layout = std::make_shared<plat::ui::CollectionViewFlowLayout>();
    layout->itemSize = kItemSize;
    layout->minimumLineSpacing = kItemSpacing;
    layout->minimumInteritemSpacing = kItemSpacing;
    auto collection = plat::ui::CollectionView::create(plat::ui::Screen::mainScreen().bounds(), layout);
    collection->registerClass(kAAPLGridCellIdentifier, [] { return AAPLGridViewCell::create(); });
    // Needs a shared_ptr that already owns the object, so this cannot run from a constructor. The
    // cast goes to this class first because the base controller and the two interfaces are not
    // related to each other.
    auto self = std::static_pointer_cast<AAPLAssetGridViewController>(shared_from_this());
    collection->setDataSource(std::static_pointer_cast<plat::ui::CollectionViewDataSource>(self));
    collection->setDelegate(std::static_pointer_cast<plat::ui::CollectionViewDelegate>(self));
    RXInsetBelowNavigationBar(*collection);
    setView(collection);
}

// Null when the view is not a collection view.
std::shared_ptr<plat::ui::CollectionView> AAPLAssetGridViewController::collectionView() {
    return std::dynamic_pointer_cast<plat::ui::CollectionView>(view());
}

void AAPLAssetGridViewController::awakeFromNib() {
    ViewController::awakeFromNib();
    // Must exist before cells are requested: the data source and the caching pass use it without a
    // null check.
    m_imageManager = std::make_shared<plat::media::CachingImageManager>();
    resetCachedAssets();
    plat::media::PhotoLibrary::sharedPhotoLibrary().registerChangeObserver(
        std::static_pointer_cast<plat::media::PhotoLibraryChangeObserver>(
            std::static_pointer_cast<AAPLAssetGridViewController>(shared_from_this())));
}

plat::media::TargetSize AAPLAssetGridViewController::thumbnailSize() {
    return gAAPLThumbnailSize;
}

void AAPLAssetGridViewController::viewWillAppear(bool animated) {
    ViewController::viewWillAppear(animated);
    // The layout works in points and image requests in pixels: 78 by 78 at scale 2 becomes 156 by
    // 156. This has to come before viewDidAppear, which starts caching at that size.
    double scale = plat::ui::Screen::mainScreen().scale();
    auto size = collectionView()->collectionViewLayout()->itemSize;
    gAAPLThumbnailSize = {size.width * scale, size.height * scale};
    // Every album folder takes new files, so the add button would show whenever there is one.
    if (m_addButton) {
        navigationItem().setRightBarButtonItem(m_addButton);
    } else {
        navigationItem().setRightBarButtonItem(nullptr);
    }
}

void AAPLAssetGridViewController::viewDidAppear(bool animated) {
    ViewController::viewDidAppear(animated);
    // The first caching pass waits until here because updateCachedAssets does nothing while the
    // view has no window.
    updateCachedAssets();
}

// Items

long AAPLAssetGridViewController::collectionViewNumberOfItemsInSection(plat::ui::CollectionView&, long) {
    return assetsFetchResults().count();
}

std::shared_ptr<plat::ui::CollectionViewCell> AAPLAssetGridViewController::collectionViewCellForItemAtIndexPath(
    plat::ui::CollectionView& collectionView, const plat::ui::IndexPath& path) {
    auto cell = std::static_pointer_cast<AAPLGridViewCell>(
        collectionView.dequeueReusableCellWithReuseIdentifier(kAAPLGridCellIdentifier, path));
    // Each use of a cell raises its tag, and the request remembers the value it was made with. If
    // the cell moves from tag 4 to tag 5 while an image is loading, the late answer still carries
    // 4 and is dropped.
    long currentTag = cell->tag() + 1;
    cell->setTag(currentTag);
    auto asset = *assetsFetchResults().objectAtIndex(path.item());
    std::weak_ptr<AAPLGridViewCell> weakCell = cell;
    m_imageManager->requestImageForAsset(
        asset, gAAPLThumbnailSize, plat::media::ImageContentMode::AspectFill, {},
        [weakCell, currentTag](std::optional<plat::Image> result) {
            auto cell = weakCell.lock();
            // A cell reused for another item meanwhile keeps its own.
            if (cell && cell->tag() == currentTag) {
                // An empty result clears the picture left from the cell's earlier use.
                cell->setThumbnailImage(result ? std::make_shared<const plat::Image>(std::move(*result)) : nullptr);
            }
        });
    return cell;
}

void AAPLAssetGridViewController::collectionViewDidSelectItemAtIndexPath(plat::ui::CollectionView&,
                                                                         const plat::ui::IndexPath& path) {
    auto results = assetsFetchResults();
    if (path.item() < 0 || path.item() >= results.count()) {
        return;
    }
    // The object is the dictionary {"asset": asset}; observers read it from the user info.
    std::map<std::string, std::any> dictionary{{kRXTappedAssetKey, *results.objectAtIndex(path.item())}};
    // The object points at a local map, so the pointer is good only until this method returns.
    plat::NotificationCenter::defaultCenter().post(kRXThumbnailImageViewDidsingleTappedNotification, &dictionary,
                                                   dictionary);
}

void AAPLAssetGridViewController::scrollViewDidScroll(plat::ui::ScrollView&) {
    updateCachedAssets();
}

// Caching

void AAPLAssetGridViewController::resetCachedAssets() {
    if (m_imageManager) {
        m_imageManager->stopCachingImagesForAllAssets();
    }
    // Forgetting the window makes the next pass compare with an empty one, so it does not count on
    // images that were just dropped.
    m_previousPreheatRect = {};
}

std::vector<plat::media::PhotoAsset> AAPLAssetGridViewController::assetsAtIndexPaths(
    const std::vector<plat::ui::IndexPath>& paths) const {
    // Paths outside the results are skipped, so the answer can be shorter than the input: with 3
    // assets, items 1, 2 and 3 give two.
    const auto& results = assetsFetchResults();
    std::vector<plat::media::PhotoAsset> assets;
    for (const auto& path : paths) {
        if (path.item() >= 0 && path.item() < results.count()) {
            assets.push_back(*results.objectAtIndex(path.item()));
        }
    }
    return assets;
}

void AAPLAssetGridViewController::updateCachedAssets() {
    if (!isViewLoaded() || !view()->window()) {
        return;
    }
    auto collection = collectionView();
    plat::ui::Rect bounds = collection->bounds();
    // Half a visible height is added above and below. Bounds from 600 to 1200 give a window from
    // 300 to 1500.
    plat::ui::Rect preheat(bounds.x(), bounds.y() - bounds.height() / 2, bounds.width(), bounds.height() * 2);
    plat::ui::Rect previous = previousPreheatRect();
    // The distance between the middles is the distance scrolled. At a height of 600, moves of up
    // to 200 return here and leave the stored window alone, so small scrolls add up until they
    // pass the limit.
    if (std::fabs(preheat.midY() - previous.midY()) <= bounds.height() / 3) {
        return;
    }
    std::vector<plat::ui::Rect> added;
    std::vector<plat::ui::Rect> removed;
    auto strip = [&](double top, double bottom) {
        return plat::ui::Rect(preheat.x(), top, preheat.width(), bottom - top);
    };
    // Overlapping windows differ only by strips at the ends. Going from 300..1500 to 550..1750
    // starts 1500..1750 and stops 300..550.
    if (preheat.intersects(previous)) {
        if (preheat.maxY() > previous.maxY()) {
            added.push_back(strip(previous.maxY(), preheat.maxY()));
        }
        if (previous.y() > preheat.y()) {
            added.push_back(strip(preheat.y(), previous.y()));
        }
        if (preheat.maxY() < previous.maxY()) {
            removed.push_back(strip(preheat.maxY(), previous.maxY()));
        }
        if (previous.y() < preheat.y()) {
            removed.push_back(strip(previous.y(), preheat.y()));
        }
    } else {
        // After a jump with no overlap, the whole window is traded for the new one.
        added.push_back(preheat);
        removed.push_back(previous);
    }
    std::vector<plat::ui::IndexPath> addedPaths;
    for (const auto& rect : added) {
        auto paths = Convenience::aapl_indexPathsForElementsInRect(*collection, rect);
        addedPaths.insert(addedPaths.end(), paths.begin(), paths.end());
    }
    std::vector<plat::ui::IndexPath> removedPaths;
    for (const auto& rect : removed) {
        auto paths = Convenience::aapl_indexPathsForElementsInRect(*collection, rect);
        removedPaths.insert(removedPaths.end(), paths.begin(), paths.end());
    }
    // Size and mode repeat those of the cell request, so what is prepared is what the cells will
    // ask for.
    m_imageManager->startCachingImagesForAssets(assetsAtIndexPaths(addedPaths), gAAPLThumbnailSize,
                                                plat::media::ImageContentMode::AspectFill);
    m_imageManager->stopCachingImagesForAssets(assetsAtIndexPaths(removedPaths), gAAPLThumbnailSize,
                                               plat::media::ImageContentMode::AspectFill);
    m_previousPreheatRect = preheat;
}

// Library changes

void AAPLAssetGridViewController::photoLibraryDidChange(const plat::media::PhotoLibraryChange& change) {
    // The queued block holds the change by value and the grid weakly, so a grid closed in the
    // meantime is neither kept alive nor updated.
    std::weak_ptr<AAPLAssetGridViewController> weak =
        std::static_pointer_cast<AAPLAssetGridViewController>(shared_from_this());
    plat::DispatchQueue::main().async([weak, change] {
        if (auto self = weak.lock()) {
            self->applyChange(change);
        }
    });
}

void AAPLAssetGridViewController::applyChange(const plat::media::PhotoLibraryChange& change) {
    auto details = change.changeDetailsForFetchResult(assetsFetchResults());
    if (!details) {
        return;
    }
    // Set before the collection view is told, because its item count is read from this result and
    // the updates below have to agree with it.
    setAssetsFetchResults(details->fetchResultAfterChanges);
    if (isViewLoaded()) {
        auto collection = collectionView();
        // The batch below handles no moves, and without incremental changes there are no index
        // lists to rely on, so both cases reload everything.
        if (!details->hasIncrementalChanges || details->hasMoves) {
            collection->reloadData();
        } else {
            // One batch for all three lists, so the count has to fit only at the end: 10 assets
            // with 1 removed and 2 inserted must match a new result of 11.
            collection->performBatchUpdates([&] {
                if (!details->removedIndexes.empty()) {
                    collection->deleteItemsAtIndexPaths(
                        Convenience::aapl_indexPathsFromIndexesWithSection(details->removedIndexes, 0));
                }
                if (!details->insertedIndexes.empty()) {
                    collection->insertItemsAtIndexPaths(
                        Convenience::aapl_indexPathsFromIndexesWithSection(details->insertedIndexes, 0));
                }
                if (!details->changedIndexes.empty()) {
                    collection->reloadItemsAtIndexPaths(
                        Convenience::aapl_indexPathsFromIndexesWithSection(details->changedIndexes, 0));
                }
            });
        }
    }
    // Assets may have shifted under the old window, so caching starts afresh at the next scroll or
    // appearance.
    resetCachedAssets();
}

// Adding

void AAPLAssetGridViewController::handleAddButtonItem() {
    static std::mt19937 random{std::random_device{}()};
    bool even = random() % 2 == 0;
    int width = even ? 400 : 300;
    int height = even ? 300 : 400;
    // Steps of a hundredth from 0 to 0.99 stay inside the range that aaplColorWithHue expects.
    double hue = static_cast<double>(random() % 100) / 100;
    plat::Color color = aaplColorWithHue(hue);
    plat::Image image(width, height);
    // Channels are rounded to bytes, so 0.5 becomes 128. At alpha 255 premultiplying leaves them
    // unchanged.
    uint32_t pixel = plat::premultipliedPixel(static_cast<uint8_t>(std::lround(color.red * 255)),
                                              static_cast<uint8_t>(std::lround(color.green * 255)),
                                              static_cast<uint8_t>(std::lround(color.blue * 255)), 255);
    for (int i = 0; i < width * height; ++i) {
        image.mutablePixels()[i] = pixel;
    }
    auto& library = plat::media::PhotoLibrary::sharedPhotoLibrary();
    plat::Error error;
    auto identifier = library.createAssetFromImage(image, false, &error);
    if (!identifier) {
        plat::log("Error creating asset: " + error.localizedDescription);
        return;
    }
    // The picture is already in the library here. Joining the album is a second step, and if it
    // fails the picture stays in the library.
    auto album = assetCollection();
    if (!album) {
        return;
    }
    auto asset = library.assetWithIdentifier(*identifier);
    if (!asset || !library.addAssetToAlbum(*asset, *album, &error)) {
        plat::log("Error creating asset: " + error.localizedDescription);
    }
}
