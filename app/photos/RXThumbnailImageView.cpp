/*
 * Shows one photo's cached thumbnail and turns a tap on it into a notification. setAsset stores
 * the asset and looks up its image, and the tap handler set up in init sends whichever asset is
 * held at that moment.
 */
#include "app/photos/RXThumbnailImageView.h"

#include "app/photos/RXImagePickerControllerDelegate.h"
#include "platform/core/NotificationCenter.h"
#include "platform/media/ImageManager.h"
#include "platform/ui/Create.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TapGestureRecognizer.h"

namespace {
constexpr double kRXThumbnailImageSide = 75;
}

std::shared_ptr<RXThumbnailImageView> RXThumbnailImageView::create() {
    return plat::ui::create<RXThumbnailImageView>();
}

void RXThumbnailImageView::init() {
    ImageView::init();
    setUserInteractionEnabled(true);
    setContentMode(plat::ui::ContentMode::ScaleAspectFill);
    setClipsToBounds(true);
    // The view keeps the recognizer, so a strong pointer in its handler would keep the view alive
    // for good.
    std::weak_ptr<RXThumbnailImageView> weak = std::static_pointer_cast<RXThumbnailImageView>(shared_from_this());
    addGestureRecognizer(std::make_shared<plat::ui::TapGestureRecognizer>([weak](plat::ui::GestureRecognizer&) {
        if (auto self = weak.lock()) {
            plat::NotificationCenter::defaultCenter().post(kRXThumbnailImageViewDidsingleTappedNotification,
                                                           &self->m_asset, {{kRXTappedAssetKey, self->m_asset}});
        }
    }));
}

void RXThumbnailImageView::setAsset(plat::media::PhotoAsset asset) {
    m_asset = std::move(asset);
    // Points become pixels here: 75 at a scale of 2 asks for 150 by 150.
    double side = kRXThumbnailImageSide * plat::ui::Screen::mainScreen().scale();
    auto image = plat::media::ImageManager::cachedImageForAsset(m_asset, {side, side},
                                                                plat::media::ImageContentMode::AspectFill);
    // Without a cached image the view is emptied, so the previous asset's picture does not stay on
    // show.
    setImage(image ? std::make_shared<const plat::Image>(std::move(*image)) : nullptr);
}
