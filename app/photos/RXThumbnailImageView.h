#pragma once
// A thumbnail of one asset. A single tap posts kRXThumbnailImageViewDidsingleTappedNotification
// with the asset as object.

#include "platform/media/PhotoAsset.h"
#include "platform/ui/ImageView.h"

#include <memory>

class RXThumbnailImageView : public plat::ui::ImageView {
public:
    static std::shared_ptr<RXThumbnailImageView> create();

    void init() override;
    std::string className() const override { return "RXThumbnailImageView"; }

    const plat::media::PhotoAsset& asset() const { return m_asset; }
    // Shows the asset's thumbnail.
    void setAsset(plat::media::PhotoAsset asset);

private:
    plat::media::PhotoAsset m_asset;
};
