#pragma once
// Picks a picture or movie from the photo library: a navigation controller whose first screen
// lists the library's assets of the allowed media types, oldest first. A pick hands the delegate
// the picture, or for a movie the URL of a copy made by exportMovie, with the asset's library URL;
// a movie that cannot be copied is reported as a cancel.

#include "platform/graphics/Image.h"
#include "platform/media/FetchResult.h"
#include "platform/media/PhotoAsset.h"
#include "platform/ui/NavigationController.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace plat::ui {

inline const std::string kUTTypeImage = "public.image";
inline const std::string kUTTypeMovie = "public.movie";

enum class ImagePickerControllerSourceType { PhotoLibrary = 0, Camera = 1, SavedPhotosAlbum = 2 };

enum class ImagePickerControllerQualityType {
    High = 0,
    Medium = 1,
    Low = 2,
    Type640x480 = 3,
    TypeIFrame1280x720 = 4,
    TypeIFrame960x540 = 5,
};

struct PickedMedia {
    std::string mediaType;  // kUTTypeImage or kUTTypeMovie
    std::optional<Image> originalImage;
    std::optional<URL> mediaURL;      // movies: the copy
    std::optional<URL> referenceURL;  // "library://asset/…"
};

class ImagePickerController;

class ImagePickerControllerDelegate {
public:
    virtual ~ImagePickerControllerDelegate() = default;
    virtual void imagePickerControllerDidFinishPickingMediaWithInfo(ImagePickerController& picker,
                                                                    const PickedMedia& info) = 0;
    virtual void imagePickerControllerDidCancel(ImagePickerController& /*picker*/) {}
};

class ImagePickerController : public NavigationController {
public:
    static std::shared_ptr<ImagePickerController> create();
    // The library's sources are its folders, always there; this computer has no picker camera.
    static bool isSourceTypeAvailable(ImagePickerControllerSourceType type);
    void init() override;

    ImagePickerControllerSourceType sourceType() const { return m_sourceType; }
    void setSourceType(ImagePickerControllerSourceType type) { m_sourceType = type; }
    const std::vector<std::string>& mediaTypes() const { return m_mediaTypes; }
    void setMediaTypes(std::vector<std::string> types) { m_mediaTypes = std::move(types); }
    // Recorded only: a pick always hands over the picture as it is.
    bool allowsEditing() const { return m_allowsEditing; }
    void setAllowsEditing(bool allowsEditing) { m_allowsEditing = allowsEditing; }
    // Recorded only: a picked movie is handed over in its own quality.
    ImagePickerControllerQualityType videoQuality() const { return m_videoQuality; }
    void setVideoQuality(ImagePickerControllerQualityType quality) { m_videoQuality = quality; }
    std::shared_ptr<ImagePickerControllerDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<ImagePickerControllerDelegate> delegate) { m_delegate = std::move(delegate); }

    // The assets offered now.
    std::vector<std::shared_ptr<const media::PhotoAsset>> offeredAssets() const;
    // What a tap on the asset's cell does; false when it is not offered.
    bool pickAssetWithIdentifier(const std::string& identifier);
    // What the Cancel button does.
    void cancel();

private:
    ImagePickerControllerSourceType m_sourceType = ImagePickerControllerSourceType::PhotoLibrary;
    std::vector<std::string> m_mediaTypes{kUTTypeImage};
    bool m_allowsEditing = false;
    ImagePickerControllerQualityType m_videoQuality = ImagePickerControllerQualityType::Medium;
    std::weak_ptr<ImagePickerControllerDelegate> m_delegate;
};

}  // namespace plat::ui
