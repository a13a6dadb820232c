#include "platform/media/ImageManager.h"

#include "platform/core/DispatchQueue.h"
#include "platform/foundation/Files.h"
#include "platform/graphics/ImageDecoder.h"

#include <algorithm>
#include <cmath>

namespace plat::media {

ImageManager& ImageManager::defaultManager() {
    static auto* shared = new ImageManager();
    return *shared;
}

void ImageManager::requestImageForAsset(const PhotoAsset& asset, TargetSize targetSize, ImageContentMode contentMode,
                                        const ImageRequestOptions& options, ResultHandler resultHandler) {
    if (options.synchronous) {
        resultHandler(imageForAsset(asset, targetSize, contentMode));
        return;
    }
    DispatchQueue::global().async([asset, targetSize, contentMode, handler = std::move(resultHandler)] {
        auto image = imageForAsset(asset, targetSize, contentMode);
        DispatchQueue::main().async([handler, image = std::move(image)] { handler(image); });
    });
}

std::optional<Image> ImageManager::imageForAsset(const PhotoAsset& asset, TargetSize targetSize,
                                                 ImageContentMode contentMode) {
    if (asset.mediaType != AssetMediaType::Image) {
        return std::nullopt;
    }
    auto bytes = files::readFile(asset.path);
    auto image = bytes ? decodeImage(*bytes) : std::nullopt;
    if (!image || targetSize.width <= 0 || targetSize.height <= 0) {
        return image;
    }
    bool turned = image->orientation() == ImageOrientation::Left || image->orientation() == ImageOrientation::Right ||
                  image->orientation() == ImageOrientation::LeftMirrored ||
                  image->orientation() == ImageOrientation::RightMirrored;
    double width = turned ? image->height() : image->width();
    double height = turned ? image->width() : image->height();
    double fit = std::min(targetSize.width / width, targetSize.height / height);
    double fill = std::max(targetSize.width / width, targetSize.height / height);
    return upright(*image, std::min(1.0, contentMode == ImageContentMode::AspectFit ? fit : fill));
}

Image ImageManager::upright(const Image& image, double factor) {
    auto o = image.orientation();
    bool turned = o == ImageOrientation::Left || o == ImageOrientation::Right || o == ImageOrientation::LeftMirrored ||
                  o == ImageOrientation::RightMirrored;
    int sw = image.width(), sh = image.height();
    int dw = turned ? sh : sw, dh = turned ? sw : sh;
    int ow = std::max(1, static_cast<int>(std::lround(dw * factor)));
    int oh = std::max(1, static_cast<int>(std::lround(dh * factor)));
    if (image.isEmpty()) {
        return Image();
    }
    Image out = Image::uninitialized(ow, oh);
    uint32_t* pixels = out.mutablePixels();
    for (int oy = 0; oy < oh; ++oy) {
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
    out.setScale(image.scale());
    return out;
}

void CachingImageManager::startCachingImagesForAssets(const std::vector<PhotoAsset>& assets, TargetSize,
                                                      ImageContentMode) {
    std::lock_guard guard(m_lock);
    for (const auto& asset : assets) {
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
    return m_cached;
}

}  // namespace plat::media
