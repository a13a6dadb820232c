/*
 * Connects a desktop window to the main run loop, with input going in through a queue and pictures
 * coming out through a frame timer. Mouse and key handlers wrap each event in a closure for
 * deliver, whose posted block runs them in order. Changes reach requestFrame, which keeps a single
 * timer pending; showFrame then checks whether there is something new, composes it and swaps the
 * buffers. Handlers, timers and the frame listener hold a plain pointer to the host, so the
 * destructor has to detach what could still call it.
 */
#include "platform/ui/WindowHost.h"

#include "platform/core/Clock.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Timer.h"
#include "platform/gl/GlfwWindow.h"
#include "platform/ui/Application.h"
#include "platform/ui/FrameRequests.h"
#include "platform/ui/HostCompositor.h"
#include "platform/ui/HostedContext.h"
#include "platform/ui/Overlay.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"

#include <poll.h>

#include <algorithm>
#include <cmath>

namespace plat::ui {

std::unique_ptr<WindowHost> WindowHost::open(const std::string& title, std::string* error) {
    const Screen screen = Screen::mainScreen();
    const Rect bounds = screen.bounds();
    // A scale of 0 or less falls back to 1. A screen of 320 by 480 points at scale 2 opens a
    // window of 640 by 960.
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
    host->m_events->host = self;
    auto& input = host->m_input;
    host->m_glfw->setTouchHandler([self, &input](gl::GlfwWindow::TouchPhase phase, double x, double y) {
        const Point at = self->toPoints(x, y);
        switch (phase) {
            case gl::GlfwWindow::TouchPhase::began:
                // Shift is read as the press arrives, not when the closure runs, because the key
                // may be up again by then.
                self->deliver([&input, at, shift = self->m_glfw->isShiftDown()] { input.buttonPressed(at, shift); });
                break;
            case gl::GlfwWindow::TouchPhase::moved:
                self->deliver([&input, at] { input.pointerMoved(at); });
                break;
            case gl::GlfwWindow::TouchPhase::ended:
                self->deliver([&input] { input.buttonReleased(); });
                break;
        }
    });
    host->m_glfw->setScrollHandler([self, &input](double x, double y, double dx, double dy) {
        self->deliver([&input, at = self->toPoints(x, y), dx, dy, control = self->m_glfw->isControlDown()] {
            input.wheel(at, dx, dy, control);
        });
    });
    host->m_glfw->setTextHandler([self](const std::string& text) {
        self->deliver([text] {
            // A line break arrives as ordinary text but is handed on as the return key.
            if (text == "\n") {
                HostInput::returnKey();
            } else {
                HostInput::text(text);
            }
        });
    });
    host->m_glfw->setBackspaceHandler([self] { self->deliver([] { HostInput::backspace(); }); });
    host->m_glfw->setEditKeyHandler([self](gl::GlfwWindow::EditKey key) {
        // The cast below carries the number across, so a change that shifts selectAll in just one
        // of the two lists stops the build.
        static_assert(int(gl::GlfwWindow::EditKey::selectAll) == int(View::EditKey::selectAll),
                      "the window's editing keys and the views' are listed alike");
        self->deliver([key] { HostInput::editKey(static_cast<View::EditKey>(key)); });
    });
    host->m_glfw->setEscapeHandler([self] { self->deliver([] { HostInput::escape(); }); });
    // This only marks the picture stale; readEvents asks for the frame once polling has returned.
    host->m_glfw->setRefreshHandler([self] { self->m_dirty = true; });
    if (const int fd = host->m_glfw->eventDescriptor(); fd >= 0) {
        // Before the loop waits, events the X library read meanwhile are read as well.
        host->m_eventSource = RunLoop::main().addFdSource(
            fd, POLLIN, [self](short) { self->readEvents(); }, [self] { return self->m_glfw->hasHeldEvents(); });
    } else {
        host->m_pollTimer = Timer::scheduledTimer(kFrameInterval, true, [self](Timer&) { self->readEvents(); });
    }
    FrameRequests::setListener([self] { self->requestFrame(); });
    host->requestFrame();
    return host;
}

WindowHost::~WindowHost() {
    // A block already posted shares the queue and may run after the host is gone. The null host
    // makes it stop before the next event.
    m_events->host = nullptr;
    FrameRequests::setListener({});
    if (m_eventSource != 0) {
        RunLoop::main().removeFdSource(m_eventSource);
    }
    for (const auto& timer : {m_frameTimer, m_pollTimer}) {
        if (timer) {
            timer->invalidate();
        }
    }
    if (auto window = m_window.lock()) {
        window->setRenderObserver({});
    }
    if (m_glfw) {
        // The compositor is released with the window's context current, so that GL objects it
        // holds are deleted where they belong.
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
    // Without a followed window, or with a size of zero that would divide by zero, the position
    // passes through unscaled. Otherwise x 320 in a window 640 wide showing 320 points becomes
    // 160.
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
        // The new window may have no picture yet, so a render is requested as well as a frame.
        window->setNeedsRender();
    }
}

void WindowHost::deliver(std::function<void()> event) {
    m_events->queue.push_back(std::move(event));
    // One block drains the whole queue. Posting another during delivery would let a handler that
    // spins the run loop start the next event before its own has finished.
    if (m_events->delivering || m_events->posted) {
        return;
    }
    m_events->posted = true;
    RunLoop::main().post([events = m_events] {
        events->posted = false;
        events->delivering = true;
        // A handler may spin the run loop: frames go on, and what arrives meanwhile waits its turn.
        while (events->host && !events->queue.empty()) {
            // The event leaves the queue before it runs, so the handler can add others behind it.
            auto next = std::move(events->queue.front());
            events->queue.pop_front();
            next();
        }
        events->delivering = false;
    });
}

void WindowHost::readEvents() {
    m_glfw->pollEvents();
    if (m_glfw->shouldClose() && !m_closing) {
        // Set before the handler is called, so closing is reported once even if the handler leads
        // back here. From then on no frame is requested or shown.
        m_closing = true;
        if (m_onClose) {
            m_onClose();
        }
        return;
    }
    if (m_dirty) {
        requestFrame();
    }
}

void WindowHost::requestFrame() {
    if (m_frameDue || m_closing) {
        return;
    }
    m_frameDue = true;
    // Frames keep to the times they were due, as the window's renders do: a timer that fired late
    // leaves the next frame due as before, so that no render waits behind it for a newer one.
    const double now = Clock::now();
    // With the last frame due at 10.000, a request at 10.010 is due at about 10.017, while one at
    // 10.030 is due at once. The initial -1 makes the first frame immediate.
    m_frameDueAt = m_lastFrameDue < 0 ? now : std::max(now, m_lastFrameDue + kFrameInterval);
    m_frameTimer = Timer::scheduledTimer(m_frameDueAt - now, false, [self = this](Timer&) {
        // Cleared before drawing, because showFrame ends by reading events and may need to request
        // the next frame.
        self->m_frameDue = false;
        self->m_frameTimer.reset();
        self->showFrame();
    });
}

void WindowHost::showFrame() {
    if (m_closing) {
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
    // The frame counts are compared for difference rather than growth, so a view that leaves and
    // lowers the sum also causes a redraw.
    if (!m_dirty && glFrames == m_glFrames) {
        return;
    }
    // Cleared before composing, so a change marked during the drawing or the swap is kept for the
    // next frame.
    m_dirty = false;
    m_glFrames = glFrames;
    m_lastFrameDue = m_frameDueAt;
    int width = 0;
    int height = 0;
    m_glfw->framebufferSize(width, height);
    m_glfw->makeCurrent();
    if (window && ((!Overlay::visible().empty() && !HostCompositor::glBackedViews(*window).empty()) ||
                   HostCompositor::hasViewsOverGL(*window))) {
        // An alert or a subview over a GL-backed view: one picture with the view's pixels under it.
        const double scale = window->bounds().width() > 0 ? width / window->bounds().width() : 1;
        // The scale is framebuffer pixels per point, such as 640 / 320 = 2. No window is passed
        // along, since the flattened picture already holds the GL-backed views.
        m_compositor->compose(m_compositor->flatten(*window, scale), nullptr, 0, width, height);
    } else {
        m_compositor->compose(window ? window->lastRender() : Image(), window.get(), 0, width, height);
    }
    m_glfw->swapWindowBuffers();
    ++m_framesShown;
    // The swap may have read events off the connection, which would then not wake the run loop.
    readEvents();
}

}  // namespace plat::ui
