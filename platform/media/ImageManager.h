#pragma once
// Pictures of library assets. The largest size (kMaximumSize) gives the file's own pixels with
// its orientation; any other size gives an upright picture scaled down (never up) to fit the size
// or to fill it, keeping the aspect ratio. Answers come on the main queue, or in the caller when
// the request is synchronous; a movie or an unreadable file answers with nothing. Requested
// thumbnails (up to kLargestThumbnail on each side) are kept as PNG files in Caches/thumbnails, keyed by the
// file, its modification time, the size and the mode. The caching manager also keeps the set of
// assets it was asked to prepare.

#include "platform/graphics/Image.h"
#include "platform/media/PhotoAsset.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace plat::media {

enum class ImageContentMode { AspectFit = 0, AspectFill = 1 };

struct ImageRequestOptions {
    bool synchronous = false;
    bool networkAccessAllowed = false;  // ignored: every asset is local
};

struct TargetSize {
    double width = -1;
    double height = -1;
};
inline constexpr TargetSize kMaximumSize{-1, -1};

class ImageManager {
public:
    using ResultHandler = std::function<void(std::optional<Image> result)>;
    static constexpr double kLargestThumbnail = 256;

    static ImageManager& defaultManager();
    virtual ~ImageManager() = default;

    void requestImageForAsset(const PhotoAsset& asset, TargetSize targetSize, ImageContentMode contentMode,
                              const ImageRequestOptions& options, ResultHandler resultHandler);

    // The picture a request gives, made in the caller from the file (no cache).
    static std::optional<Image> imageForAsset(const PhotoAsset& asset, TargetSize targetSize,
                                              ImageContentMode contentMode);
    // The same, thumbnails taken from and kept in the caches; what requests answer with.
    static std::optional<Image> cachedImageForAsset(const PhotoAsset& asset, TargetSize targetSize,
                                                    ImageContentMode contentMode);
    // The image's pixels turned as its orientation says, scaled by `factor` (at most 1).
    static Image upright(const Image& image, double factor = 1.0);
    // Where a thumbnail of the asset is kept.
    static std::filesystem::path thumbnailCacheFile(const PhotoAsset& asset, TargetSize targetSize,
                                                    ImageContentMode contentMode);

private:
    static std::optional<Image> makeImage(const PhotoAsset& asset, TargetSize targetSize, ImageContentMode contentMode);
};

class CachingImageManager : public ImageManager {
public:
    void startCachingImagesForAssets(const std::vector<PhotoAsset>& assets, TargetSize size, ImageContentMode mode);
    void stopCachingImagesForAssets(const std::vector<PhotoAsset>& assets, TargetSize size, ImageContentMode mode);
    void stopCachingImagesForAllAssets();
    // The identifiers being prepared now.
    std::set<std::string> cachedAssetIdentifiers() const;

private:
    mutable std::mutex m_lock;
    std::set<std::string> m_cached;
};

}  // namespace plat::media
