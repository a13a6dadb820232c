#pragma once
// The thumbnails of one fetch result, one item per asset. Thumbnails come from a caching image
// manager at the cell's pixel size; the images of a window twice the visible height are prepared
// ahead, moved only after a scroll of more than a third of the visible height, and only the
// strips entering and leaving it are started and stopped. Library changes (read on the main
// queue) update only the affected items when they can. A tap posts
// kRXThumbnailImageViewDidsingleTappedNotification. Its fields are used on the main queue only.

#include "platform/media/ImageManager.h"
#include "platform/media/PhotoLibrary.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/ViewController.h"

#include <memory>
#include <optional>

class AAPLAssetGridViewController : public plat::ui::ViewController,
                                    public plat::ui::CollectionViewDataSource,
                                    public plat::ui::CollectionViewDelegate,
                                    public plat::media::PhotoLibraryChangeObserver {
public:
    using Assets = plat::media::FetchResult<plat::media::PhotoAsset>;
    static constexpr plat::ui::Size kItemSize{78, 78};
    static constexpr double kItemSpacing = 2;

    static std::shared_ptr<AAPLAssetGridViewController> create();
    ~AAPLAssetGridViewController() override;

    // The collection view with its "Cell" prototype.
    void loadView() override;
    // Makes the caching manager, resets the cache, observes the library.
    void awakeFromNib() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    std::shared_ptr<plat::ui::CollectionView> collectionView();

    const Assets& assetsFetchResults() const { return m_assetsFetchResults; }
    void setAssetsFetchResults(Assets results) { m_assetsFetchResults = std::move(results); }
    const std::optional<plat::media::AssetCollection>& assetCollection() const { return m_assetCollection; }
    void setAssetCollection(std::optional<plat::media::AssetCollection> collection) {
        m_assetCollection = std::move(collection);
    }
    // None in this app: pictures of random colours stay out of the user's library.
    std::shared_ptr<plat::ui::BarButtonItem> addButton() const { return m_addButton; }
    std::shared_ptr<plat::media::CachingImageManager> imageManager() const { return m_imageManager; }
    plat::ui::Rect previousPreheatRect() const { return m_previousPreheatRect; }
    // Width and height in pixels, shared by every grid.
    static plat::media::TargetSize thumbnailSize();

    // Saves a picture of a random colour, into the shown album when there is one.
    void handleAddButtonItem();
    void updateCachedAssets();
    void resetCachedAssets();

    long collectionViewNumberOfItemsInSection(plat::ui::CollectionView&, long section) override;
    std::shared_ptr<plat::ui::CollectionViewCell> collectionViewCellForItemAtIndexPath(
        plat::ui::CollectionView& collectionView, const plat::ui::IndexPath& path) override;
    void collectionViewDidSelectItemAtIndexPath(plat::ui::CollectionView&, const plat::ui::IndexPath& path) override;
    void scrollViewDidScroll(plat::ui::ScrollView&) override;

    void photoLibraryDidChange(const plat::media::PhotoLibraryChange& change) override;

private:
    void applyChange(const plat::media::PhotoLibraryChange& change);
    std::vector<plat::media::PhotoAsset> assetsAtIndexPaths(const std::vector<plat::ui::IndexPath>& paths) const;

    Assets m_assetsFetchResults;
    std::optional<plat::media::AssetCollection> m_assetCollection;
    plat::ui::Rect m_previousPreheatRect;
    std::shared_ptr<plat::ui::BarButtonItem> m_addButton;
    std::shared_ptr<plat::media::CachingImageManager> m_imageManager;
};
