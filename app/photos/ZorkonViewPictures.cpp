/*
 * Draws a scroll view's layer into an off-screen image, shifted so that the visible part lands at
 * the origin.
 */
#include "app/photos/ZorkonViewPictures.h"

#include "platform/graphics/ImageContext.h"
#include "platform/ui/Layer.h"
#include "platform/ui/ScrollView.h"

#include <cstdint>

namespace Zorkon {

plat::Image screenshotWithScale(plat::ui::ScrollView& scrollView, double scale) {
    plat::beginImageContextWithOptions(scrollView.frame().size, false, scale);
    plat::GraphicsContext& context = *plat::currentContext();
    plat::Point offset = scrollView.contentOffset();
    // An offset of 120.7 shifts the drawing by -120, and one of -0.5 not at all.
    context.translateCTM(-double(int32_t(offset.x)), -double(int32_t(offset.y)));
    scrollView.layer()->renderInContext(context);
    plat::Image picture = plat::imageFromCurrentImageContext();
    plat::endImageContext();
    return picture;
}

}  // namespace Zorkon
