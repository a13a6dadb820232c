#pragma once
// A picture or movie of the photo library, and an album. An asset's identifier is its path from
// the library's root ("Trip/beach.jpg"); an album's is its folder's name. Both are snapshots:
// the library makes new ones when the folders change.

#include "platform/foundation/URL.h"

#include <filesystem>
#include <string>

namespace plat::media {

enum class AssetMediaType { Unknown = 0, Image = 1, Video = 2, Audio = 3 };

struct PhotoAsset {
    std::string localIdentifier;
    std::filesystem::path path;
    AssetMediaType mediaType = AssetMediaType::Unknown;
    double creationDate = 0;      // seconds since 1970: the EXIF original date, else the file's time
    double modificationDate = 0;  // the file's time

    // "library://asset/<escaped identifier>".
    URL url() const;
};

struct AssetCollection {
    std::string localIdentifier;
    std::string localizedTitle;
    // "library://group/<escaped name>".
    URL url() const;
};

}  // namespace plat::media
