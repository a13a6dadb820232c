#include "platform/ui/Window.h"

#include "platform/ui/Application.h"
#include "platform/ui/Create.h"
#include "platform/ui/MainThread.h"
#include "platform/ui/Transition.h"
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

void Window::setRootViewController(std::shared_ptr<ViewController> controller) {
    requireMainThread("Window::setRootViewController");
    if (controller == m_rootViewController) {
        return;
    }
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
    insertSubview(view, 0);
    controller->beginAppearanceTransition(true, false);
    afterTransition(false, [controller] { controller->endAppearanceTransition(); });
}

}  // namespace plat::ui
