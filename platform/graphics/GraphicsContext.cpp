/*
 * Draws shapes, images and text into an image's pixels through cairo. The graphics state is split:
 * cairo holds the transform, clip, line width and antialiasing, while m_state holds the colours,
 * alpha and blend mode, which are applied only when something is drawn. Each m_saved entry
 * therefore pairs with one cairo_save or one pushed group, and both sides must be popped together.
 * Shapes pass through addPath and prepareShape, images through paintImage and text through
 * paintText.
 */
#include "platform/graphics/GraphicsContext.h"

#include "platform/graphics/PangoText.h"

#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace plat {

namespace {

// Stored pixels to shown pixels, by orientation: x' = xx x + xy y + x0, y' = yx x + yy y + y0,
// for an image of w x h stored pixels.
cairo_matrix_t orientationMatrix(ImageOrientation orientation, double w, double h) {
    // cairo_matrix_init takes its values in the order xx, yx, xy, yy, x0, y0. For Right this gives
    // x' = h - y and y' = x, so in a 4 x 3 image the stored corner (0, 0) is shown at (3, 0), the
    // top right of a 3 x 4 picture.
    cairo_matrix_t m;
    switch (orientation) {
        case ImageOrientation::Down:
            cairo_matrix_init(&m, -1, 0, 0, -1, w, h);
            break;
        case ImageOrientation::Left:
            cairo_matrix_init(&m, 0, -1, 1, 0, 0, w);
            break;
        case ImageOrientation::Right:
            cairo_matrix_init(&m, 0, 1, -1, 0, h, 0);
            break;
        case ImageOrientation::UpMirrored:
            cairo_matrix_init(&m, -1, 0, 0, 1, w, 0);
            break;
        case ImageOrientation::DownMirrored:
            cairo_matrix_init(&m, 1, 0, 0, -1, 0, h);
            break;
        case ImageOrientation::LeftMirrored:
            cairo_matrix_init(&m, 0, 1, 1, 0, 0, 0);
            break;
        case ImageOrientation::RightMirrored:
            cairo_matrix_init(&m, 0, -1, -1, 0, h, w);
            break;
        case ImageOrientation::Up:
        default:
            cairo_matrix_init_identity(&m);
            break;
    }
    return m;
}

// True for the orientations whose matrix swaps the axes, so that shown width is stored height. It
// must agree with the cases of orientationMatrix, or paintImage scales by the wrong sides.
bool isQuarterTurned(ImageOrientation orientation) {
    switch (orientation) {
        case ImageOrientation::Left:
        case ImageOrientation::Right:
        case ImageOrientation::LeftMirrored:
        case ImageOrientation::RightMirrored:
            return true;
        default:
            return false;
    }
}

struct SurfaceDeleter {
    void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
using SurfacePtr = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;

// A cairo surface reading the image's pixels in place.
SurfacePtr sourceSurface(const Image& image) {
    // Cairo only reads a source surface; the cast does not let it write.
    auto* data = reinterpret_cast<unsigned char*>(const_cast<uint32_t*>(image.pixels()));
    // The surface borrows the pixels, so the image has to outlive it. Its size is that of the
    // stored pixels, before any orientation.
    return SurfacePtr(cairo_image_surface_create_for_data(data, CAIRO_FORMAT_ARGB32, image.width(), image.height(),
                                                          static_cast<int>(image.bytesPerRow())));
}

}  // namespace

GraphicsContext::GraphicsContext(Image& image) : m_image(&image) {
    unsigned char* data = image.isEmpty() ? nullptr : reinterpret_cast<unsigned char*>(image.mutablePixels());
    m_surface = cairo_image_surface_create_for_data(data, CAIRO_FORMAT_ARGB32, image.width(), image.height(),
                                                    static_cast<int>(image.bytesPerRow()));
    m_cr = cairo_create(m_surface);
    // This base scale stays under every later transform: at scale 2, the point (10, 5) lands on
    // pixel (20, 10).
    cairo_scale(m_cr, image.scale(), image.scale());
}

GraphicsContext::~GraphicsContext() {
    // Open layers are composited here too, because restoreGState passes layer entries to
    // endTransparencyLayer. Each round removes at least one entry, so the loop ends.
    while (!m_saved.empty()) {
        restoreGState();
    }
    cairo_destroy(m_cr);
    // Pending drawing has to reach the image's pixels before the surface is given up.
    cairo_surface_flush(m_surface);
    cairo_surface_destroy(m_surface);
}

Size GraphicsContext::size() const {
    return {m_image->width() / m_image->scale(), m_image->height() / m_image->scale()};
}

void GraphicsContext::saveGState() {
    m_saved.push_back(m_state);
    // m_state can still carry inLayer = true after a layer has ended, since it is copied back from
    // that layer's entry. Without this reset, the matching restore would pop a group that was
    // never pushed.
    m_saved.back().inLayer = false;
    cairo_save(m_cr);
}

void GraphicsContext::restoreGState() {
    // An unmatched cairo_restore would put the cairo context into an error state, after which it
    // draws nothing more.
    if (m_saved.empty()) {
        return;
    }
    // A layer's entry is matched by a pushed group, not a cairo_save, so it has to be closed by
    // popping that group.
    if (m_saved.back().inLayer) {
        endTransparencyLayer();
        return;
    }
    m_state = m_saved.back();
    m_saved.pop_back();
    cairo_restore(m_cr);
}

void GraphicsContext::translateCTM(double tx, double ty) {
    // The newest transform acts on coordinates first: at image scale 1, translating by 10 and then
    // scaling by 2 takes x = 1 to 12, not 22.
    cairo_translate(m_cr, tx, ty);
}

void GraphicsContext::scaleCTM(double sx, double sy) {
    cairo_scale(m_cr, sx, sy);
}

void GraphicsContext::rotateCTM(double radians) {
    cairo_rotate(m_cr, radians);
}

void GraphicsContext::concatCTM(const Transform& transform) {
    cairo_matrix_t m;
    cairo_matrix_init(&m, transform.sx, 0, 0, transform.sy, transform.tx, transform.ty);
    cairo_transform(m_cr, &m);
}

Point GraphicsContext::convertPointToDeviceSpace(const Point& point) const {
    double x = point.x;
    double y = point.y;
    // The result includes the image scale set in the constructor, so it is in pixels rather than
    // points.
    cairo_user_to_device(m_cr, &x, &y);
    return {x, y};
}

void GraphicsContext::clipToRect(const Rect& rect) {
    cairo_rectangle(m_cr, rect.x(), rect.y(), rect.width(), rect.height());
    // cairo_clip intersects with the clip already in force, so the area can only shrink until an
    // earlier state is restored.
    cairo_clip(m_cr);
}

void GraphicsContext::clipToPath(const BezierPath& path) {
    addPath(path);
    cairo_clip(m_cr);
}

void GraphicsContext::setFillColor(const Color& color) {
    m_state.fill = color;
}

void GraphicsContext::setStrokeColor(const Color& color) {
    m_state.stroke = color;
}

void GraphicsContext::setAlpha(double alpha) {
    m_state.alpha = std::clamp(alpha, 0.0, 1.0);
}

void GraphicsContext::setBlendMode(BlendMode mode) {
    m_state.blendMode = mode;
}

void GraphicsContext::setShouldAntialias(bool antialias) {
    cairo_set_antialias(m_cr, antialias ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
}

void GraphicsContext::setLineWidth(double width) {
    // Serves strokeRect and strokeText; strokePath puts the path's own width in its place. Cairo
    // measures the width in the user space in force when the stroke is made.
    cairo_set_line_width(m_cr, width);
}

void GraphicsContext::prepareShape(const Color& color) {
    // The two alphas multiply: a colour at 0.5 under a state alpha of 0.5 is drawn at 0.25.
    const double alpha = color.alpha * m_state.alpha;
    switch (m_state.blendMode) {
        case BlendMode::Copy:
            cairo_set_operator(m_cr, CAIRO_OPERATOR_SOURCE);
            cairo_set_source_rgba(m_cr, color.red, color.green, color.blue, alpha);
            break;
        case BlendMode::DestinationIn:
            // Cairo's own destination-in also clears outside the shape; keeping (1 - alpha) of the
            // destination out under the shape is the same inside it and leaves the rest.
            cairo_set_operator(m_cr, CAIRO_OPERATOR_DEST_OUT);
            // Only alpha counts for this operator, so the colour is left black. With alpha 0.25
            // the source is 0.75, and a destination alpha of 0.8 under the shape becomes 0.2; with
            // a clear colour it becomes 0.
            cairo_set_source_rgba(m_cr, 0, 0, 0, 1 - alpha);
            break;
        case BlendMode::Normal:
        default:
            cairo_set_operator(m_cr, CAIRO_OPERATOR_OVER);
            cairo_set_source_rgba(m_cr, color.red, color.green, color.blue, alpha);
            break;
    }
}

void GraphicsContext::addPath(const BezierPath& path) {
    // Drops whatever is left of an earlier path, such as the point paintText moves to before
    // showing glyphs, so that it cannot join this one. Points are transformed as they are added,
    // so the transform must be set beforehand.
    cairo_new_path(m_cr);
    for (const BezierPath::Element& element : path.elements()) {
        const Point* p = element.points;
        switch (element.type) {
            case BezierPath::Element::Type::MoveTo:
                cairo_move_to(m_cr, p[0].x, p[0].y);
                break;
            case BezierPath::Element::Type::LineTo:
                cairo_line_to(m_cr, p[0].x, p[0].y);
                break;
            case BezierPath::Element::Type::CurveTo:
                cairo_curve_to(m_cr, p[0].x, p[0].y, p[1].x, p[1].y, p[2].x, p[2].y);
                break;
            case BezierPath::Element::Type::Close:
                cairo_close_path(m_cr);
                break;
        }
    }
}

void GraphicsContext::fillRect(const Rect& rect) {
    fillPath(BezierPath::bezierPathWithRect(rect));
}

void GraphicsContext::strokeRect(const Rect& rect) {
    // The stroke is centred on the edge: with width 2, an edge at x = 10 covers 9 to 11.
    addPath(BezierPath::bezierPathWithRect(rect));
    prepareShape(m_state.stroke);
    cairo_stroke(m_cr);
}

void GraphicsContext::clearRect(const Rect& rect) {
    // Draws with its own operator and ignores the state's colour, alpha and blend mode, though the
    // clip still holds. The save keeps the clearing operator from reaching later drawing.
    cairo_save(m_cr);
    cairo_set_operator(m_cr, CAIRO_OPERATOR_CLEAR);
    cairo_rectangle(m_cr, rect.x(), rect.y(), rect.width(), rect.height());
    cairo_fill(m_cr);
    cairo_restore(m_cr);
}

void GraphicsContext::fillPath(const BezierPath& path) {
    addPath(path);
    prepareShape(m_state.fill);
    // Filling also consumes the path. No fill rule is set, so cairo's default winding rule
    // applies: an inner outline leaves a hole only if it runs in the opposite direction.
    cairo_fill(m_cr);
}

void GraphicsContext::strokePath(const BezierPath& path) {
    // Keeps the path's width, cap, join and miter limit from replacing those of the context.
    cairo_save(m_cr);
    addPath(path);
    cairo_set_line_width(m_cr, path.lineWidth());
    cairo_set_line_cap(m_cr, path.lineCapStyle() == LineCap::Round    ? CAIRO_LINE_CAP_ROUND
                             : path.lineCapStyle() == LineCap::Square ? CAIRO_LINE_CAP_SQUARE
                                                                      : CAIRO_LINE_CAP_BUTT);
    cairo_set_line_join(m_cr, path.lineJoinStyle() == LineJoin::Round   ? CAIRO_LINE_JOIN_ROUND
                              : path.lineJoinStyle() == LineJoin::Bevel ? CAIRO_LINE_JOIN_BEVEL
                                                                        : CAIRO_LINE_JOIN_MITER);
    cairo_set_miter_limit(m_cr, path.miterLimit());
    prepareShape(m_state.stroke);
    cairo_stroke(m_cr);
    cairo_restore(m_cr);
}

void GraphicsContext::beginTransparencyLayer() {
    m_saved.push_back(m_state);
    m_saved.back().inLayer = true;
    // cairo_push_group saves cairo's state itself, so no cairo_save goes with it. Colours,
    // transform and clip carry on into the layer.
    cairo_push_group(m_cr);
    // Alpha and blend mode wait for the end of the layer. Applied inside as well, an alpha of 0.5
    // would leave opaque drawing at 0.25.
    m_state.alpha = 1;
    m_state.blendMode = BlendMode::Normal;
}

void GraphicsContext::endTransparencyLayer() {
    // Closes plain saves made inside the layer first.
    while (!m_saved.empty() && !m_saved.back().inLayer) {
        restoreGState();
    }
    if (m_saved.empty()) {
        return;
    }
    // The state from the begin must be back before the painting below, which takes its alpha and
    // operator from it.
    m_state = m_saved.back();
    m_saved.pop_back();
    // Popping also restores the transform and clip from the begin, so the layer is painted under
    // those.
    cairo_pop_group_to_source(m_cr);
    cairo_save(m_cr);
    cairo_set_operator(m_cr, m_state.blendMode == BlendMode::Copy ? CAIRO_OPERATOR_SOURCE : CAIRO_OPERATOR_OVER);
    cairo_paint_with_alpha(m_cr, m_state.alpha);
    cairo_restore(m_cr);
}

void GraphicsContext::drawImage(const Image& image, const Rect& rect) {
    paintImage(image, Rect(0, 0, image.width(), image.height()), rect, static_cast<int>(image.orientation()));
}

void GraphicsContext::drawImage(const Image& image, const Rect& rect, const EdgeInsets& capInsets) {
    const double s = image.scale();
    const double w = image.width();
    const double h = image.height();
    // Source cuts in pixels, destination cuts in points; caps shrink to fit a small rectangle.
    const double left = std::min(capInsets.left, rect.width() / 2);
    // The left cap is limited first and the right one gets what remains. With insets of 20 in a
    // width of 30 both become 15 and the centre vanishes; with 5 and 40 they become 5 and 25.
    const double right = std::min(capInsets.right, rect.width() - left);
    const double top = std::min(capInsets.top, rect.height() / 2);
    const double bottom = std::min(capInsets.bottom, rect.height() - top);
    // Cuts are clamped to the image. For 100 pixels at scale 2 with insets of 10 points they fall
    // at 0, 20, 80 and 100.
    const double sx[4] = {0, std::min(w, capInsets.left * s), std::max(0.0, w - capInsets.right * s), w};
    const double sy[4] = {0, std::min(h, capInsets.top * s), std::max(0.0, h - capInsets.bottom * s), h};
    const double dx[4] = {rect.x(), rect.x() + left, rect.maxX() - right, rect.maxX()};
    const double dy[4] = {rect.y(), rect.y() + top, rect.maxY() - bottom, rect.maxY()};
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            const Rect source(sx[column], sy[row], sx[column + 1] - sx[column], sy[row + 1] - sy[row]);
            const Rect target(dx[column], dy[row], dx[column + 1] - dx[column], dy[row + 1] - dy[row]);
            // A zero inset or a vanished centre gives slices without area, which are skipped.
            if (!source.isEmpty() && !target.isEmpty()) {
                paintImage(image, source, target, static_cast<int>(ImageOrientation::Up));
            }
        }
    }
}

void GraphicsContext::paintImage(const Image& image, const Rect& source, const Rect& rect, int orientation) {
    if (image.isEmpty() || source.isEmpty() || rect.isEmpty()) {
        return;
    }
    const auto turn = static_cast<ImageOrientation>(orientation);
    SurfacePtr whole = sourceSurface(image);
    // Narrowing the surface to the source part, together with the padding set below, makes
    // filtering at the border repeat the part's own edge pixels instead of blending in a
    // neighbouring slice.
    SurfacePtr part(
        cairo_surface_create_for_rectangle(whole.get(), source.x(), source.y(), source.width(), source.height()));
    const double shownWidth = isQuarterTurned(turn) ? source.height() : source.width();
    const double shownHeight = isQuarterTurned(turn) ? source.width() : source.height();

    cairo_save(m_cr);
    // The paint below is unbounded, and padding would spread edge pixels over the whole clip area.
    // The rectangle is in the caller's space, so it has to be clipped before the transforms that
    // follow.
    cairo_rectangle(m_cr, rect.x(), rect.y(), rect.width(), rect.height());
    cairo_clip(m_cr);
    cairo_translate(m_cr, rect.x(), rect.y());
    // Source points pass through these transforms in reverse: orientation, scale, translation. A
    // stored 400 x 300 image turned Right is shown as 300 x 400, so a 150 x 200 rectangle gives a
    // scale of 0.5 both ways, and stored (0, 0) lands at the rectangle's top right.
    cairo_scale(m_cr, rect.width() / shownWidth, rect.height() / shownHeight);
    cairo_matrix_t orient = orientationMatrix(turn, source.width(), source.height());
    cairo_transform(m_cr, &orient);
    // Cairo ties a source to the user space in force when it is set, so this has to follow the
    // transforms.
    cairo_set_source_surface(m_cr, part.get(), 0, 0);
    cairo_pattern_set_extend(cairo_get_source(m_cr), CAIRO_EXTEND_PAD);
    switch (m_state.blendMode) {
        case BlendMode::Copy:
            cairo_set_operator(m_cr, CAIRO_OPERATOR_SOURCE);
            break;
        case BlendMode::DestinationIn:
            cairo_set_operator(m_cr, CAIRO_OPERATOR_DEST_IN);  // bounded by the clip to the rectangle
            break;
        default:
            cairo_set_operator(m_cr, CAIRO_OPERATOR_OVER);
            break;
    }
    cairo_paint_with_alpha(m_cr, m_state.alpha);
    cairo_restore(m_cr);
}

void GraphicsContext::drawText(const std::string& text, const Rect& rect, const Font& font, const Color& color,
                               TextAlignment alignment, bool wraps) {
    paintText(text, rect, font, color, alignment, wraps, false);
}

void GraphicsContext::strokeText(const std::string& text, const Rect& rect, const Font& font, const Color& color,
                                 TextAlignment alignment, bool wraps) {
    paintText(text, rect, font, color, alignment, wraps, true);
}

void GraphicsContext::paintText(const std::string& text, const Rect& rect, const Font& font, const Color& color,
                                TextAlignment alignment, bool wraps, bool outline) {
    PangoLayout* layout = makePangoLayout(m_cr, text, font, rect.width(), wraps, alignment);
    cairo_save(m_cr);
    // The given colour stands in for the fill colour, while the state's alpha and blend mode still
    // apply.
    prepareShape(color);
    // Only the rectangle's origin and width are used; text taller than the rectangle runs on below
    // it unless clipped.
    cairo_move_to(m_cr, rect.x(), rect.y());
    if (outline) {
        pango_cairo_layout_path(m_cr, layout);
        // Round joins keep sharp glyph corners from growing long miter spikes.
        cairo_set_line_join(m_cr, CAIRO_LINE_JOIN_ROUND);
        cairo_stroke(m_cr);
    } else {
        pango_cairo_show_layout(m_cr, layout);
    }
    cairo_restore(m_cr);
    g_object_unref(layout);
}

bool GraphicsContext::hasFontFamily(const std::string& family) {
    PangoFontFamily** families = nullptr;
    int count = 0;
    pango_font_map_list_families(pango_cairo_font_map_get_default(), &families, &count);
    bool found = false;
    for (int i = 0; i < count && !found; ++i) {
        // Only ASCII letters are matched without case; others must be identical.
        found = g_ascii_strcasecmp(pango_font_family_get_name(families[i]), family.c_str()) == 0;
    }
    // Only the array is ours to free; the families in it belong to the font map.
    g_free(families);
    return found;
}

void GraphicsContext::reloadFonts() {
    // Fontconfig comes first, so that the font map made on next use reads the new configuration.
    FcInitReinitialize();
    pango_cairo_font_map_set_default(nullptr);
}

Size GraphicsContext::sizeOfText(const std::string& text, const Font& font, double width) {
    // Measuring draws nothing; the one-pixel surface exists only to give pango a cairo context.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
    cairo_t* cr = cairo_create(surface);
    PangoLayout* layout = makePangoLayout(cr, text, font, width, true, TextAlignment::Left);
    int w = 0;
    int h = 0;
    pango_layout_get_size(layout, &w, &h);
    g_object_unref(layout);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    // Pango counts 1024 units to the point. Rounding up keeps a rectangle of this size from being
    // smaller than the text: 10300 units are 10.06 points and become 11.
    return {std::ceil(double(w) / PANGO_SCALE), std::ceil(double(h) / PANGO_SCALE)};
}

void GraphicsContext::flush() {
    // Needed before the pixels are read while the context still lives. Drawing in an open layer
    // reaches the surface only when that layer ends.
    cairo_surface_flush(m_surface);
}

}  // namespace plat
