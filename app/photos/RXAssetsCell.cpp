/*
 * Shows a row of photos by rebuilding its thumbnail views from m_assets at layout time. Setting
 * new photos only stores them and asks for a layout.
 */
#include "app/photos/RXAssetsCell.h"

#include "app/photos/RXThumbnailImageView.h"

std::shared_ptr<RXAssetsCell> RXAssetsCell::create(std::vector<plat::media::PhotoAsset> assets,
                                                   const std::string& reuseIdentifier) {
    auto cell = std::make_shared<RXAssetsCell>(std::move(assets), reuseIdentifier);
    cell->init();
    return cell;
}

RXAssetsCell::RXAssetsCell(std::vector<plat::media::PhotoAsset> assets, const std::string& reuseIdentifier)
    : TableViewCell(plat::ui::TableViewCellStyle::Default, reuseIdentifier), m_assets(std::move(assets)) {}

void RXAssetsCell::setAssets(std::vector<plat::media::PhotoAsset> assets) {
    m_assets = std::move(assets);
    // A reused cell would keep showing its former row's photos without this, since the thumbnails
    // change only during layout.
    setNeedsLayout();
}

void RXAssetsCell::layoutSubviews() {
    TableViewCell::layoutSubviews();
    auto content = contentView();
    // Iterates over a copy of the list, because each removal changes the content view's own
    // subviews.
    for (auto old = content->subviews(); const auto& view : old) {
        view->removeFromSuperview();
    }
    // Four photos land at x 4, 83, 162 and 241; the last ends at 316, which leaves the same
    // 4-point margin in a 320-point row.
    double x = kMargin;
    for (const auto& asset : m_assets) {
        auto thumbnail = RXThumbnailImageView::create();
        thumbnail->setFrame({x, kMargin, kThumbnailSide, kThumbnailSide});
        thumbnail->setAsset(asset);
        content->addSubview(thumbnail);
        x += kPitch;
    }
}
