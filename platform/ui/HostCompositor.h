#pragma once
// Puts a frame of the window host together in the current GL context: the window's picture
// (scaled to the target when the sizes differ) and, over it, every visible GL-backed view's
// framebuffer at the view's frame. It leaves the framebuffer, texture and scissor state as it
// found them, so a GL-backed view's drawing, which shares the context, is not disturbed.

#include "platform/graphics/Image.h"
#include "platform/ui/GLBackedView.h"

#include <memory>
#include <vector>

namespace plat::gl {
struct RenderTargetFunctions;
}

namespace plat::ui {

class Window;

class HostCompositor {
public:
    explicit HostCompositor(const gl::RenderTargetFunctions& functions) : m_rt(functions) {}
    // Frees the GL objects: the context must still be current.
    ~HostCompositor();
    HostCompositor(const HostCompositor&) = delete;
    HostCompositor& operator=(const HostCompositor&) = delete;

    // Draws a width x height pixel frame into the framebuffer object `target` (0: the window's).
    // An empty picture leaves black.
    void compose(const Image& picture, const Window* window, unsigned target, int width, int height);

    // The window's views, its GL-backed views' current pixels with their own visible subviews over
    // them and, over all, its overlays, in one picture at `scale`: what to show while an alert,
    // a sheet or a subview lies over a GL-backed view, which compose() would otherwise draw over
    // it. Reads the views' framebuffers back.
    Image flatten(Window& window, double scale) const;

    // The visible GL-backed views of the window's tree, back to front.
    static std::vector<std::shared_ptr<GLBackedView>> glBackedViews(const Window& window);
    // Whether a visible GL-backed view of the window holds a visible subview.
    static bool hasViewsOverGL(const Window& window);

private:
    // Whether the texture takes the picture's bytes as they are (BGRA), rather than as RGBA.
    bool takesCairoBytes();
    void upload(const Image& picture);

    const gl::RenderTargetFunctions& m_rt;
    unsigned m_texture = 0;
    unsigned m_framebuffer = 0;
    int m_textureWidth = 0;
    int m_textureHeight = 0;
    unsigned m_format = 0;        // the texture's GL format, once asked
    std::vector<uint8_t> m_rgba;  // the picture's bytes for GL, where they need converting
};

}  // namespace plat::ui
