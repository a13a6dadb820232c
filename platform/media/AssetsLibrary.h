#pragma once
// The older facade of the photo library: groups by type and their assets, answered
// asynchronously on the main queue. A group enumeration reports the groups of each asked type in
// this order: saved photos (the root's own files), then the albums (one per folder), and ends with
// a null group. Every change the library finds posts ALAssetsLibraryChangedNotification once, on
// the main queue.

#include "platform/foundation/Error.h"
#include "platform/graphics/Image.h"
#include "platform/media/PhotoLibrary.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace plat::media {

inline const std::string ALAssetsLibraryChangedNotification = "ALAssetsLibraryChangedNotification";

enum AssetsGroupType : unsigned {
    AssetsGroupLibrary = 1u << 0,
    AssetsGroupAlbum = 1u << 1,
    AssetsGroupEvent = 1u << 2,
    AssetsGroupFaces = 1u << 3,
    AssetsGroupSavedPhotos = 1u << 4,
    AssetsGroupPhotoStream = 1u << 5,
    AssetsGroupAll = 0xFFFFFFFFu,
};

enum class AssetsFilter { AllAssets, AllPhotos, AllVideos };

class AssetsGroup {
public:
    AssetsGroup(std::string name, AssetsGroupType type, std::string identifier, std::vector<PhotoAsset> assets)
        : m_name(std::move(name)), m_type(type), m_identifier(std::move(identifier)), m_assets(std::move(assets)) {}

    const std::string& name() const { return m_name; }
    AssetsGroupType type() const { return m_type; }
    URL url() const { return AssetCollection{m_identifier, m_name}.url(); }
    void setAssetsFilter(AssetsFilter filter) { m_filter = filter; }
    // Under the filter.
    long numberOfAssets() const { return static_cast<long>(assets().size()); }
    std::vector<PhotoAsset> assets() const;
    // The first asset's square thumbnail, or an empty image.
    Image posterImage() const;

private:
    std::string m_name;
    AssetsGroupType m_type;
    std::string m_identifier;
    std::vector<PhotoAsset> m_assets;
    AssetsFilter m_filter = AssetsFilter::AllAssets;
};

class AssetsLibrary {
public:
    using GroupBlock = std::function<void(std::shared_ptr<AssetsGroup> group, bool& stop)>;
    using FailureBlock = std::function<void(const Error& error)>;

    // Made once; resetForTesting forgets it.
    static AssetsLibrary& sharedLibrary();
    static void resetForTesting();

    // Groups of the types in the mask; a library the user has not allowed fails with error -3311.
    void enumerateGroupsWithTypes(unsigned types, GroupBlock block, FailureBlock failure);
    // The group at the URL, or null when there is none (any more); refused as above.
    using GroupResultBlock = std::function<void(std::shared_ptr<AssetsGroup> group)>;
    void groupForURL(const URL& url, GroupResultBlock result, FailureBlock failure);

private:
    AssetsLibrary() = default;
};

}  // namespace plat::media
