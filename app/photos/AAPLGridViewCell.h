/*
 * Keeps the thumbnail only in its image view, which both the getter and the setter go through, so
 * there is no second copy to hold in step.
 */
#pragma once
// A grid item showing one thumbnail, filling the cell.

#include "platform/ui/CollectionViewCell.h"
#include "platform/ui/ImageView.h"

#include <memory>

class AAPLGridViewCell : public plat::ui::CollectionViewCell {
public:
    static std::shared_ptr<AAPLGridViewCell> create();
    void init() override;

    std::shared_ptr<const plat::Image> thumbnailImage() const { return m_imageView->image(); }
    void setThumbnailImage(std::shared_ptr<const plat::Image> image) { m_imageView->setImage(std::move(image)); }
    void layoutSubviews() override;

private:
    // Created during construction, so it exists by the time init adds it.
    std::shared_ptr<plat::ui::ImageView> m_imageView = plat::ui::ImageView::create();
};
