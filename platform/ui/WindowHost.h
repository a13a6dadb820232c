#pragma once
// The process's one window on the desktop (GLFW through platform/gl), sized to the screen times
// its scale. It reads the mouse and keyboard when the display connection has events for it, when
// the X library holds events it read during another call (asked before the main run loop waits,
// and after each frame's swap), and every 1/60 s where it cannot watch the connection; and, when the key window
// rendered, another window became key or a GL-backed view presented a frame (FrameRequests), shows a new frame at most
// every 1/60 s: the window's picture with the GL-backed views over it (under the alerts and sheets, or their own
// subviews, while one shows: HostCompositor::flatten). Without a change nothing runs. The mouse and keys reach the app
// (HostInput) from a block of their own on the main run loop, one event after the other, never from inside the frame's
// timer: a handler that spins the run loop (a scan's second) leaves the window drawing its frames meanwhile, and the
// events that come then wait until it returns. Closing the window ends the application through will-terminate. Needs a
// display: open() answers null without one.

#include "platform/gl/Context.h"
#include "platform/ui/HostInput.h"

#include <deque>
#include <functional>
#include <memory>
#include <string>

namespace plat {
class Timer;
}

namespace plat::gl {
class GlfwWindow;
}

namespace plat::ui {

class HostCompositor;
class Window;

class WindowHost {
public:
    static constexpr double kFrameInterval = 1.0 / 60;

    static std::unique_ptr<WindowHost> open(const std::string& title, std::string* error = nullptr);
    ~WindowHost();
    WindowHost(const WindowHost&) = delete;
    WindowHost& operator=(const WindowHost&) = delete;

    // A context for drawing GL-backed views: the window's, presenting nothing itself.
    std::unique_ptr<gl::Context> sharedContext();
    // Replaces what closing the window does (by default: the application terminates).
    void setCloseHandler(std::function<void()> handler) { m_onClose = std::move(handler); }
    unsigned long framesShown() const { return m_framesShown; }

private:
    WindowHost() = default;
    // Events read but not yet handled; shared with the block that hands them on.
    struct Events {
        std::deque<std::function<void()>> queue;
        bool posted = false;
        bool delivering = false;
        WindowHost* host = nullptr;  // null once the host is gone
    };

    void readEvents();
    void requestFrame();
    void showFrame();
    void deliver(std::function<void()> event);
    void follow(const std::shared_ptr<Window>& window);
    Point toPoints(double x, double y) const;

    std::unique_ptr<gl::GlfwWindow> m_glfw;
    std::unique_ptr<HostCompositor> m_compositor;
    HostInput m_input;
    std::shared_ptr<Events> m_events = std::make_shared<Events>();
    std::shared_ptr<Timer> m_frameTimer;  // the next frame, while one is due
    std::shared_ptr<Timer> m_pollTimer;   // reads the events where the connection cannot be watched
    int m_eventSource = 0;                // the run loop's watch of the display connection
    bool m_frameDue = false;
    double m_frameDueAt = 0;         // when the frame requested last is due
    double m_lastFrameDue = -1;      // when the last frame shown was due (it may have been shown later)
    std::weak_ptr<Window> m_window;  // the key window being shown
    bool m_dirty = true;
    unsigned long m_glFrames = 0;  // frames the GL-backed views had presented when last shown
    unsigned long m_framesShown = 0;
    bool m_closing = false;
    std::function<void()> m_onClose;
};

}  // namespace plat::ui
