/*
 * Puts a window's picture and its GL-backed views together in two ways, both needing the GL
 * context to be current. compose() uploads the picture into a texture, blits it to the target and
 * then blits each visible view's framebuffer over it. flatten() reads those framebuffers back and
 * paints them into an image, which lets subviews and overlays lie above the GL pixels. Both find
 * the views with glBackedViews(). The texture, its framebuffer and the conversion buffer are kept
 * from one compose() to the next.
 */
#include "platform/ui/HostCompositor.h"

#include "platform/gl/GLFunctions.h"
#include "platform/gl/RenderTargetFunctions.h"
#include "platform/graphics/ImageContext.h"
#include "platform/ui/Overlay.h"
#include "platform/ui/OverlayPainter.h"
#include "platform/ui/ViewRenderer.h"
#include "platform/ui/Window.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace plat::ui {

namespace {

// Adds a view before its subviews, which gives back-to-front order. A view that is hidden or has
// an alpha of 0.01 or less is left out with its whole subtree.
void collect(const std::shared_ptr<View>& view, std::vector<std::shared_ptr<GLBackedView>>& out) {
    if (view->isHidden() || view->alpha() <= 0.01) {
        return;
    }
    if (auto backed = std::dynamic_pointer_cast<GLBackedView>(view)) {
        out.push_back(backed);
    }
    for (const auto& sub : view->subviews()) {
        collect(sub, out);
    }
}

}  // namespace

HostCompositor::~HostCompositor() {
    const auto& gl = gl::api();
    // The names stay 0 until the first upload, so a compositor that never drew a picture deletes
    // nothing.
    if (m_framebuffer != 0 && m_rt.glDeleteFramebuffers != nullptr) {
        m_rt.glDeleteFramebuffers(1, &m_framebuffer);
    }
    if (m_texture != 0) {
        gl.glDeleteTextures(1, &m_texture);
    }
}

bool HostCompositor::hasViewsOverGL(const Window& window) {
    for (const auto& view : glBackedViews(window)) {
        // Direct subviews are enough: a deeper view can show only if the subview that holds it
        // does.
        for (const auto& sub : view->subviews()) {
            if (!sub->isHidden() && sub->alpha() > 0.01) {
                return true;
            }
        }
    }
    return false;
}

std::vector<std::shared_ptr<GLBackedView>> HostCompositor::glBackedViews(const Window& window) {
    std::vector<std::shared_ptr<GLBackedView>> views;
    for (const auto& sub : window.subviews()) {
        collect(sub, views);
    }
    return views;
}

Image HostCompositor::flatten(Window& window, double scale) const {
    const Rect area = window.bounds();
    beginImageContextWithOptions(area.size, false, scale);
    GraphicsContext& context = *currentContext();
    // Moves the top left corner of the window's bounds to the picture's origin, for bounds that do
    // not start at zero; undone after the window is drawn.
    context.translateCTM(-area.x(), -area.y());
    ViewRenderer::renderView(context, window);
    context.translateCTM(area.x(), area.y());
    GLint bound = 0;
    gl::api().glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    for (const auto& view : glBackedViews(window)) {
        const int w = view->framebufferWidth();
        const int h = view->framebufferHeight();
        if (view->framebuffer() == 0 || w <= 0 || h <= 0) {
            continue;
        }
        // Four bytes a pixel. The factors are widened before multiplying, so the product is not
        // formed in int.
        std::vector<uint8_t> bottomUp(size_t(w) * size_t(h) * 4);
        m_rt.glBindFramebuffer(GL_FRAMEBUFFER, view->framebuffer());
        m_rt.glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
        std::vector<uint8_t> rows(bottomUp.size());
        const size_t stride = size_t(w) * 4;
        for (int y = 0; y < h; ++y) {
            // glReadPixels delivers the bottom row first while the image wants the top one first.
            // With h = 3, row 0 is copied from row 2, row 1 from itself and row 2 from row 0.
            std::copy_n(&bottomUp[size_t(h - 1 - y) * stride], stride, &rows[size_t(y) * stride]);
        }
        const Image pixels =
            Image::fromPixels(w, h, rows.data(), stride, Image::PixelFormat::RGBA, Image::AlphaMode::Premultiplied);
        // Drawn into the view's rectangle in the window, so a framebuffer with more pixels than
        // the view has points is scaled to fit.
        context.drawImage(pixels, view->convertRectToView(view->bounds(), nullptr));
        // Native views laid over the GL pixels (a text field over the engine) stay on top.
        for (const auto& sub : view->subviews()) {
            if (sub->isHidden() || sub->alpha() <= 0.01) {
                continue;
            }
            const Point at = sub->convertPointToView(sub->bounds().origin, nullptr);
            context.saveGState();
            // Places the subview's bounds origin at its position in the window. With the origin at
            // (0, 30) and the position (20, 100) the shift is (20, 70), which takes (0, 30) to
            // (20, 100).
            context.translateCTM(at.x - sub->bounds().x(), at.y - sub->bounds().y());
            ViewRenderer::renderView(context, *sub);
            context.restoreGState();
        }
    }
    m_rt.glBindFramebuffer(GL_FRAMEBUFFER, GLuint(bound));
    // Overlays come after the loop so that they cover every view, GL-backed ones included.
    for (const auto& overlay : Overlay::visible()) {
        paintOverlay(context, overlay, Rect(0, 0, area.width(), area.height()));
    }
    // The picture has to be taken before the context ends.
    Image picture = imageFromCurrentImageContext();
    endImageContext();
    return picture;
}

bool HostCompositor::takesCairoBytes() {
    // The extension string is asked for once; 0 means not asked yet.
    if (m_format == 0) {
        const auto* extensions = reinterpret_cast<const char*>(gl::api().glGetString(GL_EXTENSIONS));
        // Only on a little-endian machine does an ARGB word lie in memory as the bytes B, G, R, A.
        const bool bgra = std::endian::native == std::endian::little && extensions != nullptr &&
                          std::strstr(extensions, "GL_EXT_texture_format_BGRA8888") != nullptr;
        m_format = bgra ? GL_BGRA_EXT : GL_RGBA;
    }
    return m_format == GL_BGRA_EXT;
}

void HostCompositor::upload(const Image& picture) {
    const auto& gl = gl::api();
    const int w = picture.width();
    const int h = picture.height();
    const bool cairoBytes = takesCairoBytes();
    if (m_texture == 0) {
        gl.glGenTextures(1, &m_texture);
        m_rt.glGenFramebuffers(1, &m_framebuffer);
    }
    gl.glBindTexture(GL_TEXTURE_2D, m_texture);
    gl.glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // Storage is allocated anew only when the picture's size changes; otherwise the texture is
    // kept and just its contents are replaced below.
    if (w != m_textureWidth || h != m_textureHeight) {
        gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        // The null pointer reserves the storage without filling it.
        gl.glTexImage2D(GL_TEXTURE_2D, 0, GLint(m_format), w, h, 0, m_format, GL_UNSIGNED_BYTE, nullptr);
        m_textureWidth = w;
        m_textureHeight = h;
    }
    if (cairoBytes) {
        // Cairo's little-endian words are the BGRA bytes GL takes: the picture goes as it stands.
        gl.glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, w, h, m_format, GL_UNSIGNED_BYTE, picture.pixels());
        return;
    }
    // Cairo's words (premultiplied ARGB) as the RGBA bytes GL takes, in a buffer kept between
    // frames (every byte is written below).
    m_rgba.resize(size_t(w) * size_t(h) * 4);
    const uint32_t* pixels = picture.pixels();
    for (size_t i = 0; i < size_t(w) * size_t(h); ++i) {
        const uint32_t p = pixels[i];
        // Takes the word apart by shifts, so the machine's byte order does not matter: 0x80402010
        // (alpha 80, red 40, green 20, blue 10) becomes the bytes 40 20 10 80.
        m_rgba[4 * i] = uint8_t(p >> 16);
        m_rgba[4 * i + 1] = uint8_t(p >> 8);
        m_rgba[4 * i + 2] = uint8_t(p);
        m_rgba[4 * i + 3] = uint8_t(p >> 24);
    }
    gl.glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, w, h, m_format, GL_UNSIGNED_BYTE, m_rgba.data());
}

void HostCompositor::compose(const Image& picture, const Window* window, unsigned target, int width, int height) {
    const auto& gl = gl::api();
    GLint drawFramebuffer = 0;
    GLint readFramebuffer = 0;
    GLint texture = 0;
    GLint alignment = 4;
    // The bindings, the unpack alignment and the scissor switch are noted here and put back at the
    // end, since the views' own drawing shares this context.
    gl.glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawFramebuffer);
    gl.glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readFramebuffer);
    gl.glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture);
    gl.glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    const bool scissor = gl.glIsEnabled(GL_SCISSOR_TEST) == GL_TRUE;
    // A scissor box left on would clip both the clear and the blits.
    gl.glDisable(GL_SCISSOR_TEST);
    m_rt.glBindFramebuffer(GL_DRAW_FRAMEBUFFER, target);

    if (picture.width() > 0 && picture.height() > 0) {
        upload(picture);
        m_rt.glBindFramebuffer(GL_READ_FRAMEBUFFER, m_framebuffer);
        m_rt.glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_texture, 0);
        // At equal sizes pixels are copied one to one; linear filtering is used only when the
        // picture must be scaled.
        const bool same = picture.width() == width && picture.height() == height;
        // The picture's first row is its top: turned upside down into GL's rows (a window's rows
        // lie top first in the software renderer's memory, so there this is a plain copy).
        m_rt.glBlitFramebuffer(0, 0, picture.width(), picture.height(), 0, height, width, 0, GL_COLOR_BUFFER_BIT,
                               same ? GL_NEAREST : GL_LINEAR);
    } else {
        gl.glClearColor(0, 0, 0, 1);
        gl.glClear(GL_COLOR_BUFFER_BIT);
    }

    // Besides a missing window this rules out empty bounds, by which the scale factors would
    // divide.
    if (window != nullptr && window->bounds().width() > 0 && window->bounds().height() > 0) {
        const double sx = width / window->bounds().width();
        const double sy = height / window->bounds().height();
        for (const auto& view : glBackedViews(*window)) {
            if (view->framebuffer() == 0 || view->framebufferWidth() <= 0 || view->framebufferHeight() <= 0) {
                continue;
            }
            const Rect r = view->convertRectToView(view->bounds(), nullptr);
            // The edges are rounded, not the width, so two views that share an edge in the window
            // also share it in pixels, with no gap or overlap.
            const auto x0 = GLint(std::lround(r.x() * sx));
            const auto x1 = GLint(std::lround(r.maxX() * sx));
            // Window y runs down and GL's runs up, so the view's lower edge gives y0. In a window
            // 480 points high on a 960 pixel target, a view from y 100 to 300 covers rows 960 -
            // 600 = 360 to 960 - 200 = 760.
            const auto y0 = GLint(std::lround(height - r.maxY() * sy));
            const auto y1 = GLint(std::lround(height - r.y() * sy));
            const bool same = x1 - x0 == view->framebufferWidth() && y1 - y0 == view->framebufferHeight();
            m_rt.glBindFramebuffer(GL_READ_FRAMEBUFFER, view->framebuffer());
            // Unlike the picture, a view's framebuffer already has its bottom row first, so it is
            // copied without turning. Later views land over earlier ones.
            m_rt.glBlitFramebuffer(0, 0, view->framebufferWidth(), view->framebufferHeight(), x0, y0, x1, y1,
                                   GL_COLOR_BUFFER_BIT, same ? GL_NEAREST : GL_LINEAR);
        }
    }

    // The read and draw bindings are restored separately because they may have differed.
    m_rt.glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(readFramebuffer));
    m_rt.glBindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(drawFramebuffer));
    gl.glBindTexture(GL_TEXTURE_2D, GLuint(texture));
    gl.glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
    if (scissor) {
        gl.glEnable(GL_SCISSOR_TEST);
    }
}

}  // namespace plat::ui
