/*
 * Adds the image view to the content view in init and refits it on each layout pass.
 */
#include "app/photos/AAPLGridViewCell.h"

#include "platform/ui/Create.h"

std::shared_ptr<AAPLGridViewCell> AAPLGridViewCell::create() {
    return plat::ui::create<AAPLGridViewCell>();
}

void AAPLGridViewCell::init() {
    CollectionViewCell::init();
    m_imageView->setContentMode(plat::ui::ContentMode::ScaleAspectFill);
    // Filling a 78 square with a 400 by 300 picture makes it 104 wide; the excess is cut off.
    m_imageView->setClipsToBounds(true);
    contentView()->addSubview(m_imageView);
}

void AAPLGridViewCell::layoutSubviews() {
    CollectionViewCell::layoutSubviews();
    m_imageView->setFrame(contentView()->bounds());
}
