/*
 * Offers the photo library's assets of the wanted types and hands the picked one to a delegate.
 * init makes an ImagePickerAssetList the first screen; it fills its rows from offeredAssets and
 * sends a tap to pickAssetWithIdentifier. Picks and the Cancel button both end in a call to the
 * delegate, which is held weakly, so without one nobody is told.
 */
#include "platform/ui/ImagePickerController.h"

#include "platform/foundation/Localized.h"
#include "platform/media/ImageManager.h"
#include "platform/media/MovieExport.h"
#include "platform/media/PhotoLibrary.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Create.h"
#include "platform/ui/ImagePickerAssetList.h"
#include "platform/ui/NavigationItem.h"

#include <algorithm>

namespace plat::ui {

using namespace plat::media;

std::shared_ptr<ImagePickerController> ImagePickerController::create() {
    return ui::create<ImagePickerController>();
}

bool ImagePickerController::isSourceTypeAvailable(ImagePickerControllerSourceType type) {
    return type != ImagePickerControllerSourceType::Camera;
}

// Uses shared_from_this, so a shared pointer must already own the picker.
void ImagePickerController::init() {
    NavigationController::init();
    auto list = ui::create<ImagePickerAssetList>(std::static_pointer_cast<ImagePickerController>(shared_from_this()));
    list->setTitle(localized("Photos"));
    // Weak, because the picker holds the list and the list its button: a strong pointer here would
    // close a ring and keep all three alive.
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    list->navigationItem().setRightBarButtonItem(
        ui::BarButtonItem::withSystemItem(ui::BarButtonSystemItem::Cancel, [weak](ui::BarButtonItem&) {
            if (auto self = std::static_pointer_cast<ImagePickerController>(weak.lock())) {
                self->cancel();
            }
        }));
    setViewControllers({list});
}

// One fetch is filtered, so pictures and movies stay mixed in the order of the fetch.
std::vector<std::shared_ptr<const PhotoAsset>> ImagePickerController::offeredAssets() const {
    auto wants = [&](const std::string& type) {
        return std::find(m_mediaTypes.begin(), m_mediaTypes.end(), type) != m_mediaTypes.end();
    };
    std::vector<std::shared_ptr<const PhotoAsset>> offered;
    auto all = PhotoLibrary::sharedPhotoLibrary().fetchAssetsWithMediaType(AssetMediaType::Unknown);
    for (const auto& asset : all.objects()) {
        if ((asset->mediaType == AssetMediaType::Image && wants(kUTTypeImage)) ||
            (asset->mediaType == AssetMediaType::Video && wants(kUTTypeMovie))) {
            offered.push_back(asset);
        }
    }
    return offered;
}

// The offer is worked out anew, so an identifier from an older list may answer false, and the
// delegate then hears nothing. True means the asset was offered, even if there is no delegate or
// the asset gave no media.
bool ImagePickerController::pickAssetWithIdentifier(const std::string& identifier) {
    auto offered = offeredAssets();
    auto found = std::find_if(offered.begin(), offered.end(),
                              [&](const auto& asset) { return asset->localIdentifier == identifier; });
    if (found == offered.end()) {
        return false;
    }
    // Keeps the picker alive to the end of the call, even if the delegate lets go of its last
    // other owner.
    auto self = std::static_pointer_cast<ImagePickerController>(shared_from_this());
    const PhotoAsset& asset = **found;
    PickedMedia info;
    info.referenceURL = asset.url();
    if (asset.mediaType == AssetMediaType::Video) {
        info.mediaType = kUTTypeMovie;
        info.mediaURL = exportMovie(asset.path);
    } else {
        info.mediaType = kUTTypeImage;
        info.originalImage = ImageManager::imageForAsset(asset, kMaximumSize, ImageContentMode::AspectFit);
    }
    auto delegate = m_delegate.lock();
    if (!delegate) {
        return true;
    }
    // A picture that yields no image is reported as a cancel too, so the delegate is not given an
    // info without media.
    if (info.mediaURL || info.originalImage) {
        delegate->imagePickerControllerDidFinishPickingMediaWithInfo(*this, info);
    } else {
        delegate->imagePickerControllerDidCancel(*this);
    }
    return true;
}

void ImagePickerController::cancel() {
    if (auto delegate = m_delegate.lock()) {
        delegate->imagePickerControllerDidCancel(*this);
    }
}

}  // namespace plat::ui
