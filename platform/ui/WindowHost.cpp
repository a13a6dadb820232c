#include "platform/ui/WindowHost.h"

#include "platform/core/Timer.h"
#include "platform/gl/GlfwWindow.h"
#include "platform/ui/Application.h"
#include "platform/ui/HostCompositor.h"
#include "platform/ui/HostedContext.h"
#include "platform/ui/Overlay.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"

#include <cmath>

namespace plat::ui {

std::unique_ptr<WindowHost> WindowHost::open(const std::string& title, std::string* error) {
    const Screen screen = Screen::mainScreen();
    const Rect bounds = screen.bounds();
    const double scale = screen.scale() > 0 ? screen.scale() : 1;
    auto glfw = gl::GlfwWindow::create(int(std::lround(bounds.width() * scale)),
                                       int(std::lround(bounds.height() * scale)), title, error);
    if (!glfw) {
        return nullptr;
    }
    std::unique_ptr<WindowHost> host(new WindowHost());
    host->m_glfw = std::move(glfw);
    host->m_compositor = std::make_unique<HostCompositor>(host->m_glfw->renderTarget());
    host->m_onClose = [] { Application::shared().terminate(); };

    WindowHost* self = host.get();
    auto& input = host->m_input;
    host->m_glfw->setTouchHandler([self, &input](gl::GlfwWindow::TouchPhase phase, double x, double y) {
        switch (phase) {
            case gl::GlfwWindow::TouchPhase::began:
                input.buttonPressed(self->toPoints(x, y), self->m_glfw->isShiftDown());
                break;
            case gl::GlfwWindow::TouchPhase::moved:
                input.pointerMoved(self->toPoints(x, y));
                break;
            case gl::GlfwWindow::TouchPhase::ended:
                input.buttonReleased();
                break;
        }
    });
    host->m_glfw->setScrollHandler([self, &input](double x, double y, double dx, double dy) {
        input.wheel(self->toPoints(x, y), dx, dy, self->m_glfw->isControlDown());
    });
    host->m_glfw->setTextHandler([&input](const std::string& text) {
        if (text == "\n") {
            input.returnKey();
        } else {
            input.text(text);
        }
    });
    host->m_glfw->setBackspaceHandler([&input] { input.backspace(); });
    host->m_glfw->setEscapeHandler([] { HostInput::escape(); });
    host->m_glfw->setRefreshHandler([self] { self->m_dirty = true; });
    host->m_timer = Timer::scheduledTimer(kFrameInterval, true, [self](Timer&) { self->tick(); });
    return host;
}

WindowHost::~WindowHost() {
    if (m_timer) {
        m_timer->invalidate();
    }
    if (auto window = m_window.lock()) {
        window->setRenderObserver({});
    }
    if (m_glfw) {
        m_glfw->makeCurrent();
    }
    m_compositor.reset();
}

std::unique_ptr<gl::Context> WindowHost::sharedContext() {
    return std::make_unique<HostedContext>(*m_glfw);
}

Point WindowHost::toPoints(double x, double y) const {
    int width = 0;
    int height = 0;
    m_glfw->windowSize(width, height);
    auto window = m_window.lock();
    if (!window || width <= 0 || height <= 0) {
        return {x, y};
    }
    return {x * window->bounds().width() / width, y * window->bounds().height() / height};
}

void WindowHost::follow(const std::shared_ptr<Window>& window) {
    if (auto old = m_window.lock(); old == window) {
        return;
    } else if (old) {
        old->setRenderObserver({});
    }
    m_window = window;
    m_dirty = true;
    if (window) {
        window->setRenderObserver([this](const Image&) { m_dirty = true; });
        window->setNeedsRender();
    }
}

void WindowHost::tick() {
    m_glfw->pollEvents();
    if (m_glfw->shouldClose() && !m_closing) {
        m_closing = true;
        if (m_onClose) {
            m_onClose();
        }
        return;
    }
    follow(Application::shared().keyWindow());
    auto window = m_window.lock();
    unsigned long glFrames = 0;
    if (window) {
        for (const auto& view : HostCompositor::glBackedViews(*window)) {
            glFrames += view->presentedFrames();
        }
    }
    if (!m_dirty && glFrames == m_glFrames) {
        return;
    }
    m_dirty = false;
    m_glFrames = glFrames;
    int width = 0;
    int height = 0;
    m_glfw->framebufferSize(width, height);
    m_glfw->makeCurrent();
    if (window && ((!Overlay::visible().empty() && !HostCompositor::glBackedViews(*window).empty()) ||
                   HostCompositor::hasViewsOverGL(*window))) {
        // An alert or a subview over a GL-backed view: one picture with the view's pixels under it.
        const double scale = window->bounds().width() > 0 ? width / window->bounds().width() : 1;
        m_compositor->compose(m_compositor->flatten(*window, scale), nullptr, 0, width, height);
    } else {
        m_compositor->compose(window ? window->lastRender() : Image(), window.get(), 0, width, height);
    }
    m_glfw->swapWindowBuffers();
    ++m_framesShown;
}

}  // namespace plat::ui
