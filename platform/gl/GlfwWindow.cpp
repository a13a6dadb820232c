/*
 * Opens a GLFW window with its GL context and turns GLFW's C callbacks into calls to the handlers
 * its owner set. create() stores the object's address as the window's user pointer and owner()
 * reads it back in the callbacks, so the object must stay at that address while the window lives.
 * The callbacks also keep the pressed state and both sizes up to date, and the size getters return
 * just these copies. Since input arrives only as events are processed, an owner that stops calling
 * pollEvents() sees neither input nor size changes.
 */
#include "platform/gl/GlfwWindow.h"

#include "platform/gl/LoadFunctions.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <X11/Xlib.h>
#include <dlfcn.h>
#include <link.h>

// GLFW's X11 access, declared as glfw3native.h does (which would also want the XRandR headers).
extern "C" Display* glfwGetX11Display(void);

#include <optional>
#include <string_view>

namespace plat::gl {

namespace {

GlfwWindow* owner(GLFWwindow* window) {
    return static_cast<GlfwWindow*>(glfwGetWindowUserPointer(window));
}

// Encodes one code point as one to four bytes: the first byte's high bits tell the length, and
// each later byte carries six bits under the mark 0x80. The euro sign, 0x20AC, takes the
// three-byte branch: 0xE0 | 2 is 0xE2, 0x80 | 0x02 is 0x82 and 0x80 | 0x2C is 0xAC.
std::string utf8(unsigned int c) {
    std::string out;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    return out;
}

// What failed, with GLFW's own reason when it gave one ("X11: Failed to open display :1").
void withGlfwReason(std::string* error, const std::string& what) {
    const char* reason = nullptr;
    // Reading the error also clears it, so this happens even when the caller passed no string.
    // GLFW owns the text, which is why it is copied into the result at once.
    glfwGetError(&reason);
    if (error != nullptr) {
        *error = reason != nullptr ? what + ": " + reason : what;
    }
}

// Mesa's driver, once loaded, stays mapped until the process ends: unloading it when the window
// goes gains nothing, and the leak check at exit can then name the frames of what it keeps.
void pinGlDrivers() {
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void*) {
            const std::string_view name = info->dlpi_name != nullptr ? info->dlpi_name : "";
            if (name.find("_dri.so") != std::string_view::npos || name.find("libgallium") != std::string_view::npos) {
                // RTLD_NOLOAD makes this act only on a library that is mapped already, and
                // RTLD_NODELETE then marks it to stay. The returned handle is not needed for that.
                dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
            }
            // Zero tells dl_iterate_phdr to go on, so every matching library is reached, not just
            // the first.
            return 0;
        },
        nullptr);
}

// The clearing read keeps a failed query from showing up later as the reason for something else.
// It also drops any error that was pending before the call.
Display* x11Display() {
    Display* display = glfwGetX11Display();
    // Without the X11 platform GLFW reports an error and answers null.
    glfwGetError(nullptr);
    return display;
}

}  // namespace

std::unique_ptr<GlfwWindow> GlfwWindow::create(int width, int height, const std::string& title, std::string* error) {
    if (glfwInit() != GLFW_TRUE) {
        withGlfwReason(error, "no display for a window");
        return nullptr;
    }
    // Hints apply to windows created after them, so they all come before glfwCreateWindow. The
    // version is a minimum: the driver may give a later compatible context.
    glfwWindowHint(GLFW_CLIENT_API, GLFW_OPENGL_ES_API);
    // The display's own context API (GLX on X11): Mesa's software GLX shows each frame through
    // shared memory, where its EGL writes the whole frame down the display's socket.
    glfwWindowHint(GLFW_CONTEXT_CREATION_API, GLFW_NATIVE_CONTEXT_API);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 2);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 0);
    glfwWindowHint(GLFW_RESIZABLE, GLFW_FALSE);
    GLFWwindow* window = glfwCreateWindow(width, height, title.c_str(), nullptr, nullptr);
    if (window == nullptr) {
        withGlfwReason(error, "no OpenGL ES 2 window");
        // No object exists yet whose destructor would end GLFW, so this path does it itself.
        glfwTerminate();
        return nullptr;
    }
    std::unique_ptr<GlfwWindow> result(new GlfwWindow());
    result->m_window = window;
    // Set before any callback is registered, because each one goes through owner() without a null
    // check. Moving the unique_ptr out to the caller leaves the object, and so this address,
    // unchanged.
    glfwSetWindowUserPointer(window, result.get());
    // The handlers are static members taking void*, which keeps GLFW's types out of the header.
    // These captureless lambdas convert to the plain function pointers GLFW wants.
    glfwSetMouseButtonCallback(window, [](GLFWwindow* w, int b, int a, int m) { onMouseButton(w, b, a, m); });
    glfwSetCursorPosCallback(window, [](GLFWwindow* w, double x, double y) { onCursor(w, x, y); });
    glfwSetCharCallback(window, [](GLFWwindow* w, unsigned int c) { onChar(w, c); });
    glfwSetKeyCallback(window, [](GLFWwindow* w, int k, int s, int a, int m) { onKey(w, k, s, a, m); });
    glfwSetScrollCallback(window, [](GLFWwindow* w, double dx, double dy) { onScroll(w, dx, dy); });
    // The sizes are kept as the server reports them: asking for them is a round trip to it.
    glfwGetWindowSize(window, &result->m_windowWidth, &result->m_windowHeight);
    // The size callbacks report changes only, so the first values have to be fetched here.
    glfwGetFramebufferSize(window, &result->m_framebufferWidth, &result->m_framebufferHeight);
    glfwSetWindowSizeCallback(window, [](GLFWwindow* w, int width, int height) {
        owner(w)->m_windowWidth = width;
        owner(w)->m_windowHeight = height;
    });
    glfwSetFramebufferSizeCallback(window, [](GLFWwindow* w, int width, int height) {
        owner(w)->m_framebufferWidth = width;
        owner(w)->m_framebufferHeight = height;
    });
    glfwSetWindowRefreshCallback(window, [](GLFWwindow* w) {
        if (auto& refresh = owner(w)->m_onRefresh) {
            refresh();
        }
    });
    // The context must be current before the next steps: glfwGetProcAddress needs one, and the
    // driver has to be mapped before pinGlDrivers() can find it.
    glfwMakeContextCurrent(window);
    pinGlDrivers();
    loadFunctions(reinterpret_cast<ProcLoader>(glfwGetProcAddress), result->m_functions, result->m_renderTarget);
    // The table is a member of the window object, so install() gets a pointer that is good for as
    // long as the object lives.
    install(&result->m_functions);
    return result;
}

GlfwWindow::~GlfwWindow() {
    clearCurrent();
    glfwDestroyWindow(static_cast<GLFWwindow*>(m_window));
    glfwTerminate();
}

bool GlfwWindow::makeCurrent() {
    glfwMakeContextCurrent(static_cast<GLFWwindow*>(m_window));
    install(&m_functions);
    return true;
}

bool GlfwWindow::isCurrent() const {
    // GLFW keeps the current context per thread, so this answers for the calling thread alone.
    return glfwGetCurrentContext() == m_window;
}

void GlfwWindow::clearCurrent() {
    // Another window's context may be current on this thread, and it is left in place.
    if (isCurrent()) {
        glfwMakeContextCurrent(nullptr);
    }
    if (&api() == &m_functions) {
        install(nullptr);
    }
}

void GlfwWindow::swapWindowBuffers() {
    glfwSwapBuffers(static_cast<GLFWwindow*>(m_window));
}

void GlfwWindow::pollEvents() {
    glfwPollEvents();
}

int GlfwWindow::eventDescriptor() const {
    Display* display = x11Display();
    // ConnectionNumber is the file descriptor of the X connection, fit for poll() or select().
    return display != nullptr ? ConnectionNumber(display) : -1;
}

bool GlfwWindow::hasHeldEvents() const {
    Display* display = x11Display();
    // Not QueuedAlready: that counts only Xlib's queue, and events read by a call that waited for
    // a reply may still sit in the queue of the connection under it.
    return display != nullptr && XEventsQueued(display, QueuedAfterReading) > 0;
}

bool GlfwWindow::shouldClose() const {
    return glfwWindowShouldClose(static_cast<GLFWwindow*>(m_window)) == GLFW_TRUE;
}

bool GlfwWindow::isShiftDown() const {
    auto* w = static_cast<GLFWwindow*>(m_window);
    // glfwGetKey answers from the state GLFW recorded while processing events, not from the
    // keyboard itself, so it agrees with the event being handled.
    return glfwGetKey(w, GLFW_KEY_LEFT_SHIFT) == GLFW_PRESS || glfwGetKey(w, GLFW_KEY_RIGHT_SHIFT) == GLFW_PRESS;
}

bool GlfwWindow::isControlDown() const {
    auto* w = static_cast<GLFWwindow*>(m_window);
    return glfwGetKey(w, GLFW_KEY_LEFT_CONTROL) == GLFW_PRESS || glfwGetKey(w, GLFW_KEY_RIGHT_CONTROL) == GLFW_PRESS;
}

void GlfwWindow::windowSize(int& width, int& height) const {
    width = m_windowWidth;
    height = m_windowHeight;
}

void GlfwWindow::framebufferSize(int& width, int& height) const {
    width = m_framebufferWidth;
    height = m_framebufferHeight;
}

void GlfwWindow::onMouseButton(void* w, int button, int action, int) {
    auto* self = owner(static_cast<GLFWwindow*>(w));
    if (button != GLFW_MOUSE_BUTTON_LEFT || !self->m_onTouch) {
        return;
    }
    double x = 0;
    double y = 0;
    // The button callback carries no position, so the pointer is asked for here.
    glfwGetCursorPos(static_cast<GLFWwindow*>(w), &x, &y);
    // Updated before the handler runs; onCursor() relies on it to tell a drag from a pointer that
    // merely passes over the window.
    self->m_pressed = action == GLFW_PRESS;
    self->m_onTouch(self->m_pressed ? TouchPhase::began : TouchPhase::ended, x, y);
}

void GlfwWindow::onCursor(void* w, double x, double y) {
    auto* self = owner(static_cast<GLFWwindow*>(w));
    if (self->m_pressed && self->m_onTouch) {
        self->m_onTouch(TouchPhase::moved, x, y);
    }
}

void GlfwWindow::onChar(void* w, unsigned int codepoint) {
    auto* self = owner(static_cast<GLFWwindow*>(w));
    if (self->m_onText) {
        self->m_onText(utf8(codepoint));
    }
}

void GlfwWindow::onKey(void* w, int key, int, int action, int mods) {
    auto* self = owner(static_cast<GLFWwindow*>(w));
    // Repeats pass this test, so holding backspace or an arrow key keeps acting. Escape asks for
    // GLFW_PRESS below and so fires once per press.
    if (action == GLFW_RELEASE) {
        return;
    }
    if (key == GLFW_KEY_BACKSPACE && self->m_onBackspace) {
        self->m_onBackspace();
    } else if ((key == GLFW_KEY_ENTER || key == GLFW_KEY_KP_ENTER) && self->m_onText) {
        // GLFW sends no character event for Enter, so the line break is made here; ordinary typing
        // comes through onChar().
        self->m_onText("\n");
    } else if (key == GLFW_KEY_ESCAPE && action == GLFW_PRESS && self->m_onEscape) {
        self->m_onEscape();
    } else if (self->m_onEditKey) {
        std::optional<EditKey> edit;
        switch (key) {
            case GLFW_KEY_DELETE:
                edit = EditKey::deleteForward;
                break;
            case GLFW_KEY_LEFT:
                edit = EditKey::left;
                break;
            case GLFW_KEY_RIGHT:
                edit = EditKey::right;
                break;
            case GLFW_KEY_HOME:
                edit = EditKey::home;
                break;
            case GLFW_KEY_END:
                edit = EditKey::end;
                break;
            case GLFW_KEY_A:
                // Without Control, A is plain text and arrives through onChar(). Testing the
                // single bit lets Control+Shift+A select all too.
                if ((mods & GLFW_MOD_CONTROL) != 0) {
                    edit = EditKey::selectAll;
                }
                break;
            default:
                break;
        }
        if (edit) {
            self->m_onEditKey(*edit);
        }
    }
}

void GlfwWindow::onScroll(void* w, double dx, double dy) {
    auto* self = owner(static_cast<GLFWwindow*>(w));
    if (self->m_onScroll) {
        double x = 0;
        double y = 0;
        glfwGetCursorPos(static_cast<GLFWwindow*>(w), &x, &y);
        self->m_onScroll(x, y, dx, dy);
    }
}

}  // namespace plat::gl
