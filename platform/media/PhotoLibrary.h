#pragma once
// The photo library over folders. Its root is the setting "photoLibraryPath" (default
// <home>/Pictures); the root's own files are the saved photos, each sub-folder is an album.
// Assets are jpg, jpeg, png, mov, mp4 and m4v files; hidden names are skipped. rescan() reads the
// folders again and, when something changed, tells every registered observer on a background
// queue with a change that compares any fetch result before and after (one change at a time, in
// the order they happened, so that an observer applying each to its result ends where the
// library is), and posts
// "ALAssetsLibraryChangedNotification" once on the main queue.
//
// Album names come from users and identifiers from URLs: a name with "/" or NUL, a leading ".",
// or ".." is refused, and every resolved path must stay under the root.

#include "platform/core/DispatchQueue.h"
#include "platform/foundation/Error.h"
#include "platform/graphics/Image.h"
#include "platform/media/FetchResultChangeDetails.h"
#include "platform/media/PhotoAsset.h"

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace plat::media {

struct LibrarySnapshot {
    std::vector<PhotoAsset> savedPhotos;                    // the root's files, by file name
    std::map<std::string, std::vector<PhotoAsset>> albums;  // by folder name; files by file name
    std::vector<std::shared_ptr<const PhotoAsset>> allAssets() const;
};

enum class AuthorizationStatus { NotDetermined = 0, Restricted = 1, Denied = 2, Authorized = 3 };

class PhotoLibraryChange {
public:
    PhotoLibraryChange(std::shared_ptr<const LibrarySnapshot> before, std::shared_ptr<const LibrarySnapshot> after)
        : m_before(std::move(before)), m_after(std::move(after)) {}

    // Nothing when the change leaves the result as it was.
    template <class T>
    std::optional<FetchResultChangeDetails<T>> changeDetailsForFetchResult(const FetchResult<T>& result) const;

    const LibrarySnapshot& after() const { return *m_after; }

private:
    std::shared_ptr<const LibrarySnapshot> m_before;
    std::shared_ptr<const LibrarySnapshot> m_after;
};

class PhotoLibraryChangeObserver {
public:
    virtual ~PhotoLibraryChangeObserver() = default;
    virtual void photoLibraryDidChange(const PhotoLibraryChange& change) = 0;
};

class PhotoLibrary {
public:
    static PhotoLibrary& sharedPhotoLibrary();
    static void resetForTesting();

    std::filesystem::path root() const;
    AuthorizationStatus authorizationStatus() const;
    void setAuthorizationStatusForTesting(AuthorizationStatus status);

    // Album collections (album subtype 103: the sub-folders), by name.
    FetchResult<AssetCollection> fetchAlbums();
    // Every asset of the type (Unknown: all) in the library, oldest first.
    FetchResult<PhotoAsset> fetchAssetsWithMediaType(AssetMediaType mediaType);
    // An album's assets in file-name order.
    FetchResult<PhotoAsset> fetchAssetsInAssetCollection(const AssetCollection& collection);
    // The asset an identifier or "library://asset/…" names, when it exists.
    std::shared_ptr<const PhotoAsset> assetWithIdentifier(const std::string& identifier);

    void registerChangeObserver(std::weak_ptr<PhotoLibraryChangeObserver> observer);
    void unregisterChangeObserver(const std::shared_ptr<PhotoLibraryChangeObserver>& observer);
    // Reads the folders again; answers whether anything changed.
    bool rescan();
    // What the library holds now (read on first use).
    std::shared_ptr<const LibrarySnapshot> currentSnapshot() { return snapshot(); }

    // Changes made by the app, each followed by a rescan. Errors use the domain
    // "plat.media.PhotoLibrary".
    bool createAlbum(const std::string& title, Error* error = nullptr);
    // Saves the image as a new PNG in the root (a JPEG when `asJPEG`); answers its identifier.
    std::optional<std::string> createAssetFromImage(const Image& image, bool asJPEG = false, Error* error = nullptr);
    bool addAssetToAlbum(const PhotoAsset& asset, const AssetCollection& album, Error* error = nullptr);

    // Whether an album name may be used as a folder name.
    static bool isSafeName(const std::string& name);

private:
    PhotoLibrary() = default;
    std::shared_ptr<const LibrarySnapshot> snapshot();
    std::shared_ptr<const LibrarySnapshot> read() const;
    // The path under the root that a relative identifier names, when it stays there.
    std::optional<std::filesystem::path> resolve(const std::string& identifier) const;

    mutable std::mutex m_lock;  // guards the fields below
    std::shared_ptr<const LibrarySnapshot> m_snapshot;
    AuthorizationStatus m_status = AuthorizationStatus::Authorized;
    std::vector<std::weak_ptr<PhotoLibraryChangeObserver>> m_observers;
    DispatchQueue m_changes = DispatchQueue::serial("plat.media.PhotoLibrary.changes");
};

template <class T>
std::optional<FetchResultChangeDetails<T>> PhotoLibraryChange::changeDetailsForFetchResult(
    const FetchResult<T>& result) const {
    if (!result.query()) {
        return std::nullopt;
    }
    FetchResultChangeDetails<T> details;
    details.fetchResultBeforeChanges = result;
    details.fetchResultAfterChanges = FetchResult<T>(result.query()(*m_after), result.query());
    const auto& before = result.objects();
    const auto& after = details.fetchResultAfterChanges.objects();
    std::vector<std::string> keptBefore, keptAfter;
    for (size_t i = 0; i < before.size(); ++i) {
        long at = details.fetchResultAfterChanges.indexOfObject(*before[i]);
        if (at == FetchResult<T>::kNotFound) {
            details.removedIndexes.insert(static_cast<long>(i));
        } else {
            keptBefore.push_back(before[i]->localIdentifier);
        }
    }
    for (size_t i = 0; i < after.size(); ++i) {
        long at = result.indexOfObject(*after[i]);
        if (at == FetchResult<T>::kNotFound) {
            details.insertedIndexes.insert(static_cast<long>(i));
            continue;
        }
        keptAfter.push_back(after[i]->localIdentifier);
        if constexpr (std::is_same_v<T, PhotoAsset>) {
            if (before[static_cast<size_t>(at)]->modificationDate != after[i]->modificationDate) {
                details.changedIndexes.insert(static_cast<long>(i));
            }
        }
    }
    details.hasMoves = keptBefore != keptAfter;
    if (details.removedIndexes.empty() && details.insertedIndexes.empty() && details.changedIndexes.empty() &&
        !details.hasMoves) {
        return std::nullopt;
    }
    return details;
}

}  // namespace plat::media
