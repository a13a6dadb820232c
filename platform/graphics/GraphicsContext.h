#pragma once
// A drawing context over an image's pixels (no copy), in points with the origin top left: one
// point is image.scale() pixels. It keeps a stack of graphics states (transform, clip, colours,
// alpha, blend mode, antialiasing), fills and strokes rectangles and paths, draws images with their
// orientation applied (and in nine slices around cap insets), draws and measures text with pango,
// and groups drawing in transparency layers that are composited as one when they end.
//
// Blend modes act only where the shape covers: destination-in with a clear colour erases what lies
// under the shape and leaves the rest. The image must outlive the context, and nothing else may
// draw into its pixels meanwhile.

#include "platform/graphics/BezierPath.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Geometry.h"
#include "platform/graphics/Image.h"

#include <string>
#include <vector>

struct _cairo;
struct _cairo_surface;

namespace plat {

enum class BlendMode { Normal, Copy, DestinationIn };

class GraphicsContext {
public:
    explicit GraphicsContext(Image& image);
    ~GraphicsContext();
    GraphicsContext(const GraphicsContext&) = delete;
    GraphicsContext& operator=(const GraphicsContext&) = delete;

    Image& image() { return *m_image; }
    // The drawing area in points.
    Size size() const;

    void saveGState();
    // Does nothing more often than saveGState was called.
    void restoreGState();

    void translateCTM(double tx, double ty);
    void scaleCTM(double sx, double sy);
    void rotateCTM(double radians);
    void concatCTM(const Transform& transform);
    // Maps a point of the current user space to device pixels.
    Point convertPointToDeviceSpace(const Point& point) const;

    void clipToRect(const Rect& rect);
    void clipToPath(const BezierPath& path);

    void setFillColor(const Color& color);
    void setStrokeColor(const Color& color);
    void setAlpha(double alpha);
    void setBlendMode(BlendMode mode);
    void setShouldAntialias(bool antialias);
    void setLineWidth(double width);

    void fillRect(const Rect& rect);
    void strokeRect(const Rect& rect);
    // Makes the rectangle transparent.
    void clearRect(const Rect& rect);
    void fillPath(const BezierPath& path);
    // With the path's own width, cap, join and miter limit.
    void strokePath(const BezierPath& path);

    // Drawing until the matching end goes into a transparent layer, composited then with the
    // alpha and blend mode in force at the begin.
    void beginTransparencyLayer();
    void endTransparencyLayer();

    // The image as it is shown (its orientation applied), scaled into the rectangle.
    void drawImage(const Image& image, const Rect& rect);
    // Corners kept at their size, edges stretched along, the centre both ways; insets in points.
    void drawImage(const Image& image, const Rect& rect, const EdgeInsets& capInsets);

    // Text from the rectangle's top: wrapped at word (or character) boundaries inside the width
    // when `wraps`, otherwise one line ending in an ellipsis where it is too long.
    void drawText(const std::string& text, const Rect& rect, const Font& font, const Color& color,
                  TextAlignment alignment = TextAlignment::Left, bool wraps = true);
    // The outline of the glyphs drawText would draw, stroked in `color` with the current line
    // width (half of it outside the glyphs).
    void strokeText(const std::string& text, const Rect& rect, const Font& font, const Color& color,
                    TextAlignment alignment = TextAlignment::Left, bool wraps = true);
    // The size the text takes, wrapped at `width` when width > 0.
    static Size sizeOfText(const std::string& text, const Font& font, double width = 0);
    // Whether the installed fonts include this family (names compared without letter case).
    static bool hasFontFamily(const std::string& family);
    // Reads fontconfig's configuration again (FONTCONFIG_FILE included) and drops this thread's
    // font map, so text drawn from now on uses the fonts it offers.
    static void reloadFonts();

    // Makes everything drawn so far visible in the image's pixels.
    void flush();

private:
    struct State {
        Color fill = Color::blackColor();
        Color stroke = Color::blackColor();
        double alpha = 1;
        BlendMode blendMode = BlendMode::Normal;
        bool inLayer = false;  // this save opened a transparency layer
    };

    void addPath(const BezierPath& path);
    // Sets the source and operator for drawing a shape in `color` under the current state.
    void prepareShape(const Color& color);
    void paintImage(const Image& image, const Rect& source, const Rect& rect, int orientation);
    void paintText(const std::string& text, const Rect& rect, const Font& font, const Color& color,
                   TextAlignment alignment, bool wraps, bool outline);

    Image* m_image;
    _cairo_surface* m_surface = nullptr;
    _cairo* m_cr = nullptr;
    State m_state;
    std::vector<State> m_saved;
};

}  // namespace plat
