#pragma once
// The root of a view tree. Its root view controller's view fills it while it is visible; making
// it key and visible shows it (the root controller appears) and makes it the application's key
// window. A window starts hidden.

#include "platform/ui/InterfaceOrientation.h"
#include "platform/ui/TouchRouter.h"
#include "platform/ui/View.h"

#include <functional>
#include <memory>

namespace plat::ui {

class UndoManager;
class ViewController;

class Window : public View {
public:
    static std::shared_ptr<Window> create(const Rect& frame);

    explicit Window(const Rect& frame);

    std::shared_ptr<Window> window() const override;

    const std::shared_ptr<ViewController>& rootViewController() const { return m_rootViewController; }
    // On a visible window the old root disappears and the new one appears.
    void setRootViewController(std::shared_ptr<ViewController> controller);
    void makeKeyAndVisible();
    bool isKeyWindow() const;

    // Asks the top full-screen controller; when it allows the orientation the screen turns, every
    // controller on the window hears viewWillTransitionToSize and willRotate at once and
    // didRotate when the turn ends (0.3 s of clock time). Answers whether it turned.
    bool rotateTo(InterfaceOrientation orientation);

    // The undo manager the window's views reach through the responder chain; made on first use.
    const std::shared_ptr<UndoManager>& undoManager();

    // Where the driver, and the window host, send touches.
    TouchRouter& touchRouter() { return m_touchRouter; }

    // What the window shows, the alerts over it included, at `scale` pixels per point (0 or less:
    // the screen's).
    Image snapshot(double scale = 0);
    // A change in the tree marks the window; a visible window then renders on the main run loop,
    // at most kMaxRendersPerSecond times a second, and never without a change.
    static constexpr double kMaxRendersPerSecond = 60;
    void setNeedsRender();
    unsigned long renderCount() const { return m_renderCount; }
    const Image& lastRender() const { return m_lastRender; }
    // Told of every render (the window host shows it).
    void setRenderObserver(std::function<void(const Image&)> observer) { m_renderObserver = std::move(observer); }

private:
    void showRoot(const std::shared_ptr<ViewController>& controller);
    void render();

    std::shared_ptr<ViewController> m_rootViewController;
    TouchRouter m_touchRouter{*this};
    bool m_renderScheduled = false;
    double m_renderDue = 0;      // when the render scheduled last is due
    double m_lastRenderDue = 0;  // when the last render was due (it may have run later)
    unsigned long m_renderCount = 0;
    Image m_lastRender;
    std::function<void(const Image&)> m_renderObserver;
    std::shared_ptr<UndoManager> m_undoManager;
};

}  // namespace plat::ui
