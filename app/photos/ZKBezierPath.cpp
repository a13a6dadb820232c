/*
 * Sets the path's own colour on the context before each stroke or fill; the blend-mode variants
 * wrap the plain ones.
 */
#include "app/photos/ZKBezierPath.h"

void ZKBezierPath::stroke(plat::GraphicsContext& context) const {
    context.setStrokeColor(color());
    context.strokePath(*this);
}

void ZKBezierPath::strokeWithBlendMode(plat::GraphicsContext& context, plat::BlendMode mode, double alpha) const {
    // The saved state confines the blend mode and alpha to this path; later drawing gets the
    // earlier settings back.
    context.saveGState();
    context.setBlendMode(mode);
    context.setAlpha(alpha);
    stroke(context);
    context.restoreGState();
}

void ZKBezierPath::fill(plat::GraphicsContext& context) const {
    context.setFillColor(color());
    context.fillPath(*this);
}

void ZKBezierPath::fillWithBlendMode(plat::GraphicsContext& context, plat::BlendMode mode, double alpha) const {
    context.saveGState();
    context.setBlendMode(mode);
    context.setAlpha(alpha);
    fill(context);
    context.restoreGState();
}
