#pragma once
// The root of a view tree. Its root view controller's view fills it while it is visible; making
// it key and visible shows it (the root controller appears) and makes it the application's key
// window. A window starts hidden.

#include "platform/ui/TouchRouter.h"
#include "platform/ui/View.h"

#include <memory>

namespace plat::ui {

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

    // Where the driver, and the window host, send touches.
    TouchRouter& touchRouter() { return m_touchRouter; }

private:
    void showRoot(const std::shared_ptr<ViewController>& controller);

    std::shared_ptr<ViewController> m_rootViewController;
    TouchRouter m_touchRouter{*this};
};

}  // namespace plat::ui
