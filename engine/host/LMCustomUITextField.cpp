/*
 * Insets a text field's content by a margin worked out from the engine's scales at the time of the
 * call.
 */
#include "engine/host/LMCustomUITextField.h"

#include "engine/host/EngineViews.h"
#include "platform/ui/Create.h"

namespace lumo2d::ui {

std::shared_ptr<LMCustomUITextField> LMCustomUITextField::create(const plat::ui::Rect& frame) {
    return plat::ui::create<LMCustomUITextField>(frame);
}

plat::ui::Rect LMCustomUITextField::textRectForBounds(const plat::ui::Rect& bounds) const {
    GLView* glView = engineGLView();
    LMEAGLView* eaglView = engineEAGLView();
    const double scaleX = glView ? glView->getScaleX() : 1.0;
    const double contentScale = eaglView ? eaglView->contentScaleFactor() : 1.0;
    // With scaleX 3 and content scale 2 the margin is 7.5, so 200 by 40 becomes 185 by 25.
    const double padding = scaleX * 5 / contentScale;
    return plat::ui::Rect(bounds.x() + padding, bounds.y() + padding, bounds.width() - padding * 2,
                          bounds.height() - padding * 2);
}

}  // namespace lumo2d::ui
