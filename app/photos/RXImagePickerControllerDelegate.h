#pragma once
// What a photo picker tells the screen that opened it, after it has closed itself: the photos of
// the chosen album with the position of the tapped one (and the album's address, when it has
// one), or that the user cancelled. Both pickers post and observe the same notifications.

#include "platform/foundation/URL.h"
#include "platform/media/PhotoAsset.h"

#include <any>
#include <map>
#include <optional>
#include <string>
#include <vector>

// Object: what the tapped view holds (an asset, or a dictionary of it). Observers read the asset
// from the user info under kRXTappedAssetKey, typed: the object's type differs by sender.
inline const std::string kRXThumbnailImageViewDidsingleTappedNotification =
    "kRXThumbnailImageViewDidsingleTappedNotification";
inline const std::string kRXTappedAssetKey = "asset";
// No object.
inline const std::string kRXAlbumListDidCancelNotification = "kRXAlbumListDidCancelNotification";
// Object: the album's URL (a const plat::URL*).
inline const std::string kRXThumbnailGridViewControllerAssetGroupDidChangeNotification =
    "kRXThumbnailGridViewControllerAssetGroupDidChangeNotification";

// The tapped asset a tap notification carries, if any.
inline std::optional<plat::media::PhotoAsset> RXTappedAsset(const std::map<std::string, std::any>& userInfo) {
    auto found = userInfo.find(kRXTappedAssetKey);
    if (found == userInfo.end()) {
        return std::nullopt;
    }
    if (const auto* asset = std::any_cast<plat::media::PhotoAsset>(&found->second)) {
        return *asset;
    }
    return std::nullopt;
}

class RXImagePickerControllerDelegate {
public:
    virtual ~RXImagePickerControllerDelegate() = default;
    virtual void RXImagePickerDidSelectAssets(const std::vector<plat::media::PhotoAsset>& assets, long index,
                                              const std::optional<plat::URL>& assetsGroupURL) = 0;
    virtual void RXImagePickerDidCancel() = 0;
    virtual bool respondsToRXImagePickerDidSelectAssets() const { return true; }
    virtual bool respondsToRXImagePickerDidCancel() const { return true; }
};
