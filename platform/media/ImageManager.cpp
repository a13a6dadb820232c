/*
 * Turns an asset's file into an upright, scaled-down picture and hands it to a request's handler.
 * A request goes through cachedImageForAsset(), which answers small sizes from a PNG on disk and
 * leaves everything else to imageForAsset(). That reads the file, works out one scale factor,
 * decodes, and lets upright() turn and shrink the pixels in a single pass. These steps are static
 * and share no state in memory, so requests may run side by side; the caching manager adds a
 * locked set of identifiers and prepares no pictures itself.
 */
#include "platform/media/ImageManager.h"

#include "platform/core/DispatchQueue.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Paths.h"
#include "platform/graphics/ExifOrientation.h"
#include "platform/graphics/ImageDecoder.h"
#include "platform/graphics/JpegCodec.h"
#include "platform/graphics/PngCodec.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>

namespace plat::media {

namespace {

// The scale (at most 1) that fits or fills the target with a picture of this upright size.
double factorFor(double width, double height, TargetSize target, ImageContentMode mode) {
    // For a 4096x3072 picture and a 256x256 target the ratios are 0.0625 and 0.0833: fitting gives
    // 256x192, filling about 341x256. Filling crops nothing, so one side may exceed the target.
    double fit = std::min(target.width / width, target.height / height);
    double fill = std::max(target.width / width, target.height / height);
    return std::min(1.0, mode == ImageContentMode::AspectFit ? fit : fill);
}

// The target describes the picture as seen, but width() and height() are the stored sides, so a
// quarter turn swaps them before the ratios are taken.
double scaleFor(const Image& image, TargetSize target, ImageContentMode mode) {
    auto o = image.orientation();
    bool turned = o == ImageOrientation::Left || o == ImageOrientation::Right || o == ImageOrientation::LeftMirrored ||
                  o == ImageOrientation::RightMirrored;
    return factorFor(turned ? image.height() : image.width(), turned ? image.width() : image.height(), target, mode);
}

}  // namespace

ImageManager& ImageManager::defaultManager() {
    // Allocated once and never deleted, so the manager stays usable while other statics are being
    // destroyed at exit.
    static auto* shared = new ImageManager();
    return *shared;
}

void ImageManager::requestImageForAsset(const PhotoAsset& asset, TargetSize targetSize, ImageContentMode contentMode,
                                        const ImageRequestOptions& options, ResultHandler resultHandler) {
    if (options.synchronous) {
        // The handler has already run, on the calling thread, when a synchronous request returns.
        resultHandler(cachedImageForAsset(asset, targetSize, contentMode));
        return;
    }
    // The asset is captured by value because the caller's reference may be gone by the time the
    // block runs.
    DispatchQueue::global().async([asset, targetSize, contentMode, handler = std::move(resultHandler)] {
        auto image = cachedImageForAsset(asset, targetSize, contentMode);
        DispatchQueue::main().async([handler, image = std::move(image)] { handler(image); });
    });
}

std::optional<Image> ImageManager::cachedImageForAsset(const PhotoAsset& asset, TargetSize targetSize,
                                                       ImageContentMode contentMode) {
    // kMaximumSize has negative sides, so it fails the first tests and is never cached; a 256x256
    // request is cached, a 257x100 one is not.
    bool thumbnail = targetSize.width > 0 && targetSize.height > 0 && targetSize.width <= kLargestThumbnail &&
                     targetSize.height <= kLargestThumbnail;
    if (asset.mediaType != AssetMediaType::Image || !thumbnail) {
        return imageForAsset(asset, targetSize, contentMode);
    }
    auto cached = thumbnailCacheFile(asset, targetSize, contentMode);
    // A cache file that is absent or does not decode falls through to a fresh decode, which then
    // writes the file again.
    if (auto bytes = files::readFile(cached)) {
        if (auto image = decodePNG(*bytes)) {
            return image;
        }
    }
    auto image = imageForAsset(asset, targetSize, contentMode);
    // A failed decode stores nothing, so the next request tries the file again. Errors in creating
    // the folder or writing the file are ignored, since the picture can be returned without them.
    if (auto png = image ? encodePNG(*image) : std::nullopt) {
        std::error_code ec;
        std::filesystem::create_directories(cached.parent_path(), ec);
        files::writeFileAtomically(cached, *png);
    }
    return image;
}

std::filesystem::path ImageManager::thumbnailCacheFile(const PhotoAsset& asset, TargetSize targetSize,
                                                       ImageContentMode contentMode) {
    char key[512];
    // The modification date is part of the key, so an edited file gets a new name instead of its
    // old thumbnail. The path is joined on afterwards as a string and is therefore not cut to this
    // buffer.
    std::snprintf(key, sizeof key, "%.9f|%.0fx%.0f|%d|", asset.modificationDate, targetSize.width, targetSize.height,
                  static_cast<int>(contentMode));
    char name[32];
    std::snprintf(name, sizeof name, "%016zx.png", std::hash<std::string>{}(key + asset.path.string()));
    return paths::caches() / "thumbnails" / name;
}

std::optional<Image> ImageManager::imageForAsset(const PhotoAsset& asset, TargetSize targetSize,
                                                 ImageContentMode contentMode) {
    if (asset.mediaType != AssetMediaType::Image) {
        return std::nullopt;
    }
    auto bytes = files::readFile(asset.path);
    if (!bytes) {
        return std::nullopt;
    }
    bool sized = targetSize.width > 0 && targetSize.height > 0;
    auto stored = jpegPixelSize(*bytes);
    // Without a target, or when no JPEG size can be read, the whole picture is decoded. Only a
    // sized request is then turned upright; an unsized one keeps its pixels and orientation as
    // decoded.
    if (!sized || !stored) {
        auto image = decodeImage(*bytes);
        return image && sized ? std::optional<Image>(upright(*image, scaleFor(*image, targetSize, contentMode)))
                              : image;
    }
    // A JPEG is decoded at the smallest DCT scaling that still covers the size asked for.
    int exif = readExifOrientation(bytes->data(), bytes->size());
    // EXIF orientations 5 to 8 include a quarter turn, so the upright sides are the stored ones
    // swapped.
    bool turned = exif >= 5 && exif <= 8;
    double width = turned ? stored->height : stored->width;
    double height = turned ? stored->width : stored->height;
    double factor = factorFor(width, height, targetSize, contentMode);
    // These are stored sides, not upright ones, because the decoder works before any turning. A
    // 4096x3072 file with orientation 6, fitted to 256x256, is 3072x4096 upright; the factor is
    // 0.0625 and the need is 256x192.
    int needWidth = static_cast<int>(std::ceil(stored->width * factor));
    int needHeight = static_cast<int>(std::ceil(stored->height * factor));
    auto image = decodeJPEGAtLeast(*bytes, needWidth, needHeight);
    if (!image) {
        return std::nullopt;
    }
    // The decoder may return more than was needed, so the rest of the shrinking happens here: 512
    // columns for a need of 256 leaves a factor of 0.5.
    return upright(*image, std::min(1.0, double(needWidth) / image->width()));
}

// Works backwards: for each output pixel it finds the nearest upright position (x, y), then the
// stored pixel (sx, sy) that belongs there. Nothing is blended.
Image ImageManager::upright(const Image& image, double factor) {
    auto o = image.orientation();
    bool turned = o == ImageOrientation::Left || o == ImageOrientation::Right || o == ImageOrientation::LeftMirrored ||
                  o == ImageOrientation::RightMirrored;
    int sw = image.width(), sh = image.height();
    int dw = turned ? sh : sw, dh = turned ? sw : sh;
    // A very thin picture keeps at least one pixel a side, however small the factor.
    int ow = std::max(1, static_cast<int>(std::lround(dw * factor)));
    int oh = std::max(1, static_cast<int>(std::lround(dh * factor)));
    // The sizes above are at least 1 even for an empty image, so without this return the loops
    // would read pixels that do not exist.
    if (image.isEmpty()) {
        return Image();
    }
    Image out = Image::uninitialized(ow, oh);
    uint32_t* pixels = out.mutablePixels();
    for (int oy = 0; oy < oh; ++oy) {
        // The product is taken in 64 bits so that large sides cannot overflow. With 4 rows shrunk
        // to 2, output rows 0 and 1 read rows 0 and 2.
        int y = std::min(dh - 1, static_cast<int>(static_cast<long long>(oy) * dh / oh));
        for (int ox = 0; ox < ow; ++ox) {
            int x = std::min(dw - 1, static_cast<int>(static_cast<long long>(ox) * dw / ow));
            int sx = x, sy = y;
            switch (o) {
                case ImageOrientation::Up:
                    break;
                case ImageOrientation::Down:
                    sx = sw - 1 - x, sy = sh - 1 - y;
                    break;
                case ImageOrientation::Right:
                    // A clockwise quarter turn: in a stored 3x2 picture, output (0, 0) reads
                    // stored (0, 1), the bottom left pixel.
                    sx = y, sy = sh - 1 - x;
                    break;
                case ImageOrientation::Left:
                    sx = sw - 1 - y, sy = x;
                    break;
                case ImageOrientation::UpMirrored:
                    sx = sw - 1 - x;
                    break;
                case ImageOrientation::DownMirrored:
                    sy = sh - 1 - y;
                    break;
                case ImageOrientation::LeftMirrored:
                    sx = y, sy = x;
                    break;
                case ImageOrientation::RightMirrored:
                    sx = sw - 1 - y, sy = sh - 1 - x;
                    break;
            }
            pixels[static_cast<size_t>(oy) * ow + ox] = image.pixel(sx, sy);
        }
    }
    // The scale is carried over but the orientation is not, because the pixels are already turned.
    out.setScale(image.scale());
    return out;
}

void CachingImageManager::startCachingImagesForAssets(const std::vector<PhotoAsset>& assets, TargetSize,
                                                      ImageContentMode) {
    std::lock_guard guard(m_lock);
    for (const auto& asset : assets) {
        // Only the identifier counts: size and mode are ignored, and an asset started twice is
        // held once, so a single stop removes it.
        m_cached.insert(asset.localIdentifier);
    }
}

void CachingImageManager::stopCachingImagesForAssets(const std::vector<PhotoAsset>& assets, TargetSize,
                                                     ImageContentMode) {
    std::lock_guard guard(m_lock);
    for (const auto& asset : assets) {
        m_cached.erase(asset.localIdentifier);
    }
}

void CachingImageManager::stopCachingImagesForAllAssets() {
    std::lock_guard guard(m_lock);
    m_cached.clear();
}

std::set<std::string> CachingImageManager::cachedAssetIdentifiers() const {
    std::lock_guard guard(m_lock);
    // Returns a copy made under the lock, so the caller can walk it while other threads start and
    // stop assets.
    return m_cached;
}

}  // namespace plat::media
