/*
 * Serves the photo library as groups of assets, with each answer delivered later on the main
 * queue. Both lookups first ask assetsLibraryRefused, which sends the failure itself, and then
 * read one snapshot. The groups are built anew on each call with their own asset lists, so a
 * filter set on one does not reach a group from another call.
 */
#include "platform/media/AssetsLibrary.h"

#include "platform/core/DispatchQueue.h"
#include "platform/foundation/Localized.h"
#include "platform/media/ImageManager.h"

namespace plat::media {

// The filter is applied afresh on each call and the stored order is kept. An asset that is neither
// Image nor Video shows up only under AllAssets.
std::vector<PhotoAsset> AssetsGroup::assets() const {
    std::vector<PhotoAsset> kept;
    for (const auto& asset : m_assets) {
        if (m_filter == AssetsFilter::AllAssets ||
            (m_filter == AssetsFilter::AllPhotos && asset.mediaType == AssetMediaType::Image) ||
            (m_filter == AssetsFilter::AllVideos && asset.mediaType == AssetMediaType::Video)) {
            kept.push_back(asset);
        }
    }
    return kept;
}

// Goes through the filtered assets and passes over those that yield no image, so the poster can
// come from a later asset than the first.
Image AssetsGroup::posterImage() const {
    for (const auto& asset : assets()) {
        if (auto image = ImageManager::imageForAsset(asset, {75, 75}, ImageContentMode::AspectFill)) {
            return *image;
        }
    }
    return Image();
}

AssetsLibrary& AssetsLibrary::sharedLibrary() {
    static auto* shared = new AssetsLibrary();
    return *shared;
}

void AssetsLibrary::resetForTesting() {
    PhotoLibrary::resetForTesting();
}

namespace {

// Answers the failure on the main queue when the user has not allowed the library.
bool assetsLibraryRefused(PhotoLibrary& photos, const AssetsLibrary::FailureBlock& failure) {
    // Only these two statuses refuse; with any other the lookup goes on. After true the caller
    // must return without an answer of its own, since the failure is already queued.
    auto status = photos.authorizationStatus();
    if (status != AuthorizationStatus::Denied && status != AuthorizationStatus::Restricted) {
        return false;
    }
    DispatchQueue::main().async([failure] {
        if (failure) {
            failure(Error{"ALAssetsLibraryErrorDomain", -3311, localized("User denied access"), {}});
        }
    });
    return true;
}

}  // namespace

void AssetsLibrary::groupForURL(const URL& url, GroupResultBlock result, FailureBlock failure) {
    auto& photos = PhotoLibrary::sharedPhotoLibrary();
    if (assetsLibraryRefused(photos, failure)) {
        return;
    }
    auto snapshot = photos.currentSnapshot();
    std::shared_ptr<AssetsGroup> found;
    const std::string wanted = url.absoluteString();
    // URLs are matched as text against those built from the current snapshot, so an album that is
    // gone matches nothing and the result block gets null.
    if (AssetCollection{"", ""}.url().absoluteString() == wanted) {
        found =
            std::make_shared<AssetsGroup>(localized("Saved Photos"), AssetsGroupSavedPhotos, "", snapshot->savedPhotos);
    }
    for (const auto& [name, assets] : snapshot->albums) {
        if (!found && AssetCollection{name, name}.url().absoluteString() == wanted) {
            found = std::make_shared<AssetsGroup>(name, AssetsGroupAlbum, name, assets);
        }
    }
    DispatchQueue::main().async([found, result] {
        if (result) {
            result(found);
        }
    });
}

void AssetsLibrary::enumerateGroupsWithTypes(unsigned types, GroupBlock block, FailureBlock failure) {
    auto& photos = PhotoLibrary::sharedPhotoLibrary();
    if (assetsLibraryRefused(photos, failure)) {
        return;
    }
    std::vector<std::shared_ptr<AssetsGroup>> groups;
    auto snapshot = photos.currentSnapshot();
    // Only these two bits produce groups. A mask of AssetsGroupEvent alone leaves the list empty,
    // and the block gets just the closing null.
    if (types & AssetsGroupSavedPhotos) {
        groups.push_back(std::make_shared<AssetsGroup>(localized("Saved Photos"), AssetsGroupSavedPhotos, "",
                                                       snapshot->savedPhotos));
    }
    if (types & AssetsGroupAlbum) {
        for (const auto& [name, assets] : snapshot->albums) {
            groups.push_back(std::make_shared<AssetsGroup>(name, AssetsGroupAlbum, name, assets));
        }
    }
    DispatchQueue::main().async([groups, block] {
        bool stop = false;
        for (const auto& group : groups) {
            block(group, stop);
            if (stop) {
                return;
            }
        }
        // Reached only when no call set stop; a block that stops early does not get the closing
        // null.
        block(nullptr, stop);
    });
}

}  // namespace plat::media
