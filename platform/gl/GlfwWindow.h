#pragma once
// A window with an OpenGL ES 2 context (GLFW on the display's own API: GLX on X11), for running
// the engine on a desktop. It needs a display: create() answers null without one. The mouse
// stands for one finger and the keyboard for the on-screen one: their events (and the wheel's) go
// to the handlers while pollEvents() runs. Events wait in the display connection until then:
// eventDescriptor() turns readable when new ones come, so that an owner reads them when they come
// instead of polling. Any call to the display (a swap, a round trip while an event is handled) may
// read events off the connection into the X library's queue, where they no longer make the
// descriptor readable: hasHeldEvents() tells of those.

#include "platform/gl/Context.h"

#include <functional>
#include <memory>
#include <string>

namespace plat::gl {

class GlfwWindow : public Context {
public:
    enum class TouchPhase { began, moved, ended };
    using TouchHandler = std::function<void(TouchPhase phase, double x, double y)>;
    using TextHandler = std::function<void(const std::string& utf8)>;
    using BackspaceHandler = std::function<void()>;
    // The keys that edit a line of text besides typing, backspace and return.
    enum class EditKey { deleteForward, left, right, home, end, selectAll };
    using EditKeyHandler = std::function<void(EditKey key)>;
    // Wheel notches (positive y: away from the user) with the pointer at x, y.
    using ScrollHandler = std::function<void(double x, double y, double dx, double dy)>;

    static std::unique_ptr<GlfwWindow> create(int width, int height, const std::string& title,
                                              std::string* error = nullptr);
    ~GlfwWindow() override;
    GlfwWindow(const GlfwWindow&) = delete;
    GlfwWindow& operator=(const GlfwWindow&) = delete;

    bool makeCurrent() override;
    bool isCurrent() const override;
    void clearCurrent() override;
    const GLFunctions& functions() const override { return m_functions; }
    const RenderTargetFunctions& renderTarget() const override { return m_renderTarget; }
    bool hasWindow() const override { return true; }
    void swapWindowBuffers() override;

    void pollEvents();
    // The display connection's descriptor (X11), readable when events come; -1 when there is none
    // to watch, and the owner polls.
    int eventDescriptor() const;
    // Whether events were read off the connection already and wait for pollEvents(); reads what
    // the connection has without waiting.
    bool hasHeldEvents() const;
    bool shouldClose() const;
    void setTouchHandler(TouchHandler handler) { m_onTouch = std::move(handler); }
    void setTextHandler(TextHandler handler) { m_onText = std::move(handler); }
    void setBackspaceHandler(BackspaceHandler handler) { m_onBackspace = std::move(handler); }
    void setEscapeHandler(std::function<void()> handler) { m_onEscape = std::move(handler); }
    void setEditKeyHandler(EditKeyHandler handler) { m_onEditKey = std::move(handler); }
    void setScrollHandler(ScrollHandler handler) { m_onScroll = std::move(handler); }
    // Told when the window's contents were lost (uncovered, for one) and must be drawn again.
    void setRefreshHandler(std::function<void()> handler) { m_onRefresh = std::move(handler); }
    // Whether a shift or control key is held now (read inside a handler: held with the event).
    bool isShiftDown() const;
    bool isControlDown() const;
    // The window's size in the coordinates events use, and its framebuffer's in pixels, as the
    // server last reported them (a change arrives with the events).
    void windowSize(int& width, int& height) const;
    void framebufferSize(int& width, int& height) const;

private:
    GlfwWindow() = default;
    static void onMouseButton(void* window, int button, int action, int mods);
    static void onCursor(void* window, double x, double y);
    static void onChar(void* window, unsigned int codepoint);
    static void onKey(void* window, int key, int scancode, int action, int mods);
    static void onScroll(void* window, double dx, double dy);

    void* m_window = nullptr;  // GLFWwindow
    bool m_pressed = false;
    int m_windowWidth = 0;
    int m_windowHeight = 0;
    int m_framebufferWidth = 0;
    int m_framebufferHeight = 0;
    GLFunctions m_functions{};
    RenderTargetFunctions m_renderTarget{};
    TouchHandler m_onTouch;
    TextHandler m_onText;
    BackspaceHandler m_onBackspace;
    std::function<void()> m_onEscape;
    EditKeyHandler m_onEditKey;
    ScrollHandler m_onScroll;
    std::function<void()> m_onRefresh;
};

}  // namespace plat::gl
