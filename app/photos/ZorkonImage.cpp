/*
 * Compares an image's sides and makes redrawn copies. Both redraws first return the input if
 * nothing needs drawing; otherwise they draw through a synchronous call, so the block can safely
 * fill a local of the waiting caller by reference.
 */
#include "app/photos/ZorkonImage.h"

#include "platform/core/DispatchQueue.h"
#include "platform/graphics/ImageContext.h"
#include "platform/ui/ImageView.h"

#include <memory>

namespace Zorkon {

bool isPortrait(const plat::Image& image) {
    plat::Size size = image.size();
    return size.width < size.height;
}

bool isLandscape(const plat::Image& image) {
    plat::Size size = image.size();
    return size.width > size.height;
}

plat::Image aspectFillImageFrom(const plat::Image& image, const plat::Size& size, double scale) {
    plat::Size own = image.size();
    // Only proportions are compared: a 400 by 200 image asked for at 200 by 100 comes back at its
    // own 400 by 200.
    if (own.width / own.height == size.width / size.height) {
        return image;
    }
    plat::Image filled;
    plat::DispatchQueue::global(plat::DispatchQueue::Priority::Background).sync([&] {
        plat::beginImageContextWithOptions(size, false, scale);
        // A view tree of its own, outside any window, drawn on this thread alone.
        auto view = plat::ui::ImageView::create(std::make_shared<plat::Image>(image));
        view->setFrame(plat::Rect(0, 0, size.width, size.height));
        // A 400 by 200 image in a 100 by 100 target is drawn 200 by 100, losing 50 points at each
        // side.
        view->setContentMode(plat::ui::ContentMode::ScaleAspectFill);
        view->setClipsToBounds(true);
        view->drawViewHierarchyInRect(view->bounds(), true);
        filled = plat::imageFromCurrentImageContext();
        plat::endImageContext();
    });
    return filled;
}

plat::Image imageByResample(const plat::Image& image) {
    if (image.orientation() == plat::ImageOrientation::Up) {
        return image;
    }
    plat::Image upright;
    plat::DispatchQueue::global(plat::DispatchQueue::Priority::Background).sync([&] {
        plat::Size size = image.size();
        // Scale 1 means one pixel per point: 100 by 50 points at scale 2 hold 200 by 100 pixels,
        // and come back as 100 by 50.
        plat::beginImageContextWithOptions(size, false, 1.0);
        plat::currentContext()->drawImage(image, plat::Rect(0, 0, size.width, size.height));
        upright = plat::imageFromCurrentImageContext();
        plat::endImageContext();
    });
    return upright;
}

}  // namespace Zorkon
