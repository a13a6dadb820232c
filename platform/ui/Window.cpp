/*
 * Ties a window's visibility to its root controller's appearance callbacks, and turns the whole
 * window when the orientation changes. A root set while the window is hidden is just stored;
 * makeKeyAndVisible shows it later through showRoot, the path a root set on a visible window takes
 * at once. Appearance begins immediately and ends in a block given to afterTransition, so each
 * begin has its matching end. Rotation works in a fixed order: ask, switch the orientation, warn
 * the controllers, resize, animate, then report completion.
 */
#include "platform/ui/Window.h"

#include "platform/ui/Application.h"
#include "platform/ui/Create.h"
#include "platform/ui/Device.h"
#include "platform/ui/FrameRequests.h"
#include "platform/ui/MainThread.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Transition.h"
#include "platform/ui/TransitionCoordinator.h"
#include "platform/ui/UndoManager.h"
#include "platform/ui/ViewController.h"

namespace plat::ui {

std::shared_ptr<Window> Window::create(const Rect& frame) {
    return ui::create<Window>(frame);
}

Window::Window(const Rect& frame) : View(frame) {
    setHidden(true);
}

std::shared_ptr<Window> Window::window() const {
    requireMainThread("Window::window");
    return std::static_pointer_cast<Window>(std::const_pointer_cast<View>(shared_from_this()));
}

const std::shared_ptr<UndoManager>& Window::undoManager() {
    if (!m_undoManager) {
        m_undoManager = std::make_shared<UndoManager>();
    }
    return m_undoManager;
}

void Window::setRootViewController(std::shared_ptr<ViewController> controller) {
    requireMainThread("Window::setRootViewController");
    if (controller == m_rootViewController) {
        return;
    }
    // The member already names the new root when the old one's callbacks run. The block below
    // holds the old controller until its end callback has been made.
    auto old = std::exchange(m_rootViewController, controller);
    if (isHidden()) {
        return;
    }
    if (old) {
        old->beginAppearanceTransition(false, false);
        old->view()->removeFromSuperview();
        afterTransition(false, [old] { old->endAppearanceTransition(); });
    }
    if (controller) {
        showRoot(controller);
    }
}

void Window::makeKeyAndVisible() {
    requireMainThread("Window::makeKeyAndVisible");
    Application::shared().setKeyWindow(std::static_pointer_cast<Window>(shared_from_this()));
    // Asked for before the early return, since a window that is already visible may still have
    // just become the key one.
    FrameRequests::request();
    if (!isHidden()) {
        return;
    }
    setHidden(false);
    if (m_rootViewController) {
        showRoot(m_rootViewController);
    }
}

bool Window::isKeyWindow() const {
    return Application::shared().keyWindow().get() == this;
}

void Window::showRoot(const std::shared_ptr<ViewController>& controller) {
    auto view = controller->view();
    view->setFrame(bounds());
    // Index 0 puts the root's view beneath whatever else was added to the window.
    insertSubview(view, 0);
    controller->beginAppearanceTransition(true, false);
    afterTransition(false, [controller] { controller->endAppearanceTransition(); });
}

bool Window::rotateTo(InterfaceOrientation orientation) {
    requireMainThread("Window::rotateTo");
    if (!m_rootViewController || orientation == InterfaceOrientation::Unknown) {
        return false;
    }
    auto top = m_rootViewController;
    for (auto p = top->presentedViewController(); p; p = p->presentedViewController()) {
        // A controller whose style keeps its presenter showing is passed over. If the root
        // presents A full screen and A presents B as such a sheet, A is the one asked.
        if (!ViewController::keepsPresenterShowing(p->modalPresentationStyle())) {
            top = p;
        }
    }
    if (!top->shouldAutorotate() || !(top->supportedInterfaceOrientations() & maskFor(orientation))) {
        return false;
    }
    auto& app = Application::shared();
    auto old = app.statusBarOrientation();
    Rect oldBounds = Screen::mainScreen().bounds();
    if (old == InterfaceOrientation::Unknown) {
        // With no orientation known yet, the screen's shape decides: 1024 by 768 counts as
        // LandscapeRight, and a square as Portrait.
        old = oldBounds.width() > oldBounds.height() ? InterfaceOrientation::LandscapeRight
                                                     : InterfaceOrientation::Portrait;
    }
    if (old == orientation) {
        return false;
    }
    Device::currentDevice().setOrientation(static_cast<DeviceOrientation>(orientation));
    app.setStatusBarOrientation(orientation);
    Rect newBounds = Screen::mainScreen().bounds();

    // One list serves all the callbacks, so the controllers told of the start are those told of
    // the end, even if the tree changes meanwhile.
    auto controllers = m_rootViewController->controllersInTree();
    auto coordinator = std::make_shared<TransitionCoordinator>(kTransitionDuration);
    for (const auto& c : controllers) {
        c->viewWillTransitionToSize(newBounds.size, *coordinator);
    }
    for (const auto& c : controllers) {
        c->willRotateToInterfaceOrientation(orientation, kTransitionDuration);
    }
    setFrame(newBounds);
    for (const auto& layer : subviews()) {
        // Subviews that filled the old screen follow the new size; those with another frame keep
        // it.
        if (layer->frame() == oldBounds) {
            layer->setFrame(newBounds);
        }
    }
    coordinator->runAnimations();
    afterTransition(true, [controllers, coordinator, old] {
        coordinator->runCompletions();
        for (const auto& c : controllers) {
            c->didRotateFromInterfaceOrientation(old);
        }
    });
    return true;
}

}  // namespace plat::ui
