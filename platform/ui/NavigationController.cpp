/*
 * Edits the stack by adding and removing child controllers, then brings the bars and the shown
 * view in line with whichever child is now last. Set, push and pop change the child list first and
 * then call replaceTop, which reads the new list through updateBars; a set that leaves the same
 * top calls updateBars alone. Frames for the top's view come from contentFrame, which depends on
 * the bars' hidden flags and the top's extended edges, so showing or hiding a bar must be followed
 * by layoutTop. Subview order matters as well: content views stay below the two bars.
 */
#include "platform/ui/NavigationController.h"

#include "platform/core/Assert.h"
#include "platform/ui/Create.h"
#include "platform/ui/MainThread.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Transition.h"

#include <algorithm>

namespace plat::ui {

// The root waits in m_initialRoot until init, because installing it reaches updateBars, which
// calls shared_from_this; that works once make_shared has finished, not inside the constructor.
std::shared_ptr<NavigationController> NavigationController::create(std::shared_ptr<ViewController> root) {
    auto controller = std::make_shared<NavigationController>();
    controller->m_initialRoot = std::move(root);
    controller->init();
    return controller;
}

NavigationController::NavigationController() : m_navigationBar(NavigationBar::create()), m_toolbar(Toolbar::create()) {
    m_toolbar->setHidden(true);
    // The bars keep to their edges when the controller's view changes size (a sheet, a turn).
    m_navigationBar->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleBottomMargin);
    m_toolbar->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleTopMargin);
}

void NavigationController::fitTopView(const ViewController& top, View& topView) {
    topView.setFrame(contentFrame(top));
    topView.setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
}

void NavigationController::init() {
    ViewController::init();
    // The exchange empties the member, so a second init would not reset the stack and the root is
    // not kept alive here after being popped. A null root leaves the stack empty.
    if (auto root = std::exchange(m_initialRoot, nullptr)) {
        setViewControllers({root});
    }
}

void NavigationController::loadView() {
    ViewController::loadView();
    auto v = ViewController::view();
    // The top's view goes in before the bars so that they lie above it; a view extending under the
    // bars would otherwise cover them.
    if (auto top = topViewController()) {
        auto topView = top->view();
        fitTopView(*top, *topView);
        v->addSubview(topView);
    }
    v->addSubview(m_navigationBar);
    v->addSubview(m_toolbar);
    layoutBars();
}

void NavigationController::layoutBars() {
    if (!isViewLoaded()) {
        return;
    }
    Rect b = ViewController::view()->bounds();
    m_navigationBar->setFrame(Rect(0, 0, b.width(), NavigationBar::kHeight));
    // The toolbar borrows the navigation bar's height: in a 320 by 480 view it sits at y 436, 44
    // high.
    m_toolbar->setFrame(Rect(0, b.height() - NavigationBar::kHeight, b.width(), NavigationBar::kHeight));
}

// Takes a strip off an edge when the top does not extend under it and that edge's bar shows. In a
// 320 by 480 view with both bars showing and no extended edges, the result starts at y 44 and is
// 392 high. The clamp gives height 0 rather than a negative one when the bars need more room than
// there is.
Rect NavigationController::contentFrame(const ViewController& top) {
    const Rect b = ViewController::view()->bounds();
    const unsigned edges = top.edgesForExtendedLayout();
    double y = 0;
    double bottom = b.height();
    if ((edges & RectEdgeTop) == 0 && !m_navigationBar->isHidden()) {
        y = NavigationBar::kHeight;
    }
    if ((edges & RectEdgeBottom) == 0 && !m_toolbar->isHidden()) {
        bottom -= NavigationBar::kHeight;
    }
    return Rect(0, y, b.width(), std::max(0.0, bottom - y));
}

std::optional<Rect> NavigationController::childViewFrame(const ViewController& child) {
    return contentFrame(child);
}

void NavigationController::layoutTop() {
    if (!isViewLoaded()) {
        return;
    }
    // The top's view, shown or still loading (not yet placed in this view).
    if (auto top = topViewController(); top && top->isViewLoaded()) {
        // A view that sits inside some other view is left alone, since this frame is in the
        // coordinates of the controller's own view.
        if (const auto superview = top->view()->superview(); !superview || superview == view()) {
            top->view()->setFrame(contentFrame(*top));
        }
    }
}

// Controllers below the top are left out, as their views are not the ones on show.
ViewController::Controllers NavigationController::appearingChildren() const {
    auto top = topViewController();
    return top ? Controllers{top} : Controllers{};
}

std::shared_ptr<ViewController> NavigationController::topViewController() const {
    const auto& stack = childViewControllers();
    return stack.empty() ? nullptr : stack.back();
}

std::shared_ptr<ViewController> NavigationController::visibleViewController() const {
    auto top = topViewController();
    // Looks one level deep: something presented by the presented controller is not followed.
    if (auto presented = presentedViewController()) {
        return presented;
    }
    return top;
}

void NavigationController::setViewControllers(const Controllers& controllers, bool animated) {
    requireMainThread("NavigationController::setViewControllers");
    auto oldTop = topViewController();
    // Iterates over a copy, since removing a child changes the live list.
    for (auto old = childViewControllers(); const auto& c : old) {
        if (std::find(controllers.begin(), controllers.end(), c) == controllers.end()) {
            c->removeFromParentViewController();
        }
    }
    // Controllers that stay are also taken out and added again, so the children end up in the
    // order given. Going from A, B, C to A, C drops B, re-adds the other two and keeps C on top.
    for (const auto& c : controllers) {
        c->removeFromParentViewController();
        addChildViewController(c);
        c->didMoveToParentViewController(this);
    }
    auto newTop = topViewController();
    if (newTop != oldTop) {
        replaceTop(oldTop, newTop, animated);
    } else {
        // The top is the same but the depth may not be, and the back button depends on it.
        updateBars();
    }
}

void NavigationController::pushViewController(std::shared_ptr<ViewController> controller, bool animated) {
    requireMainThread("NavigationController::pushViewController");
    ZK_ASSERT(controller && !controller->parentViewController() && !controller->presentingViewController(),
              "Pushing a navigation controller or an active controller is not supported");
    // Read before the child is added; afterwards the top would already be the new controller.
    auto oldTop = topViewController();
    addChildViewController(controller);
    controller->didMoveToParentViewController(this);
    replaceTop(oldTop, controller, animated);
}

std::shared_ptr<ViewController> NavigationController::popViewControllerAnimated(bool animated) {
    requireMainThread("NavigationController::popViewControllerAnimated");
    const auto& stack = childViewControllers();
    // The root cannot be popped, so a stack of one or none gives null.
    if (stack.size() < 2) {
        return nullptr;
    }
    auto popped = popToViewController(stack[stack.size() - 2], animated);
    return popped.empty() ? nullptr : popped.back();
}

ViewController::Controllers NavigationController::popToRootViewControllerAnimated(bool animated) {
    const auto& stack = childViewControllers();
    return stack.empty() ? Controllers{} : popToViewController(stack.front(), animated);
}

// Pops what lies above the given controller: with A, B, C, D, popping to B returns C, D and swaps
// D's view for B's. A controller that is not on the stack, or is already its top, changes nothing
// and gives an empty list.
ViewController::Controllers NavigationController::popToViewController(const std::shared_ptr<ViewController>& controller,
                                                                      bool animated) {
    requireMainThread("NavigationController::popToViewController");
    // A copy, so the iterators and the old top outlast the removals below.
    auto stack = childViewControllers();
    auto found = std::find(stack.begin(), stack.end(), controller);
    if (found == stack.end() || found + 1 == stack.end()) {
        return {};
    }
    Controllers popped(found + 1, stack.end());
    auto oldTop = stack.back();
    for (const auto& c : popped) {
        c->willMoveToParentViewController(nullptr);
        c->removeFromParentViewController();
    }
    replaceTop(oldTop, controller, animated);
    return popped;
}

// Expects the stack to be changed already. Before the view is loaded just the bars are updated,
// and loadView later places the top's view.
void NavigationController::replaceTop(const std::shared_ptr<ViewController>& from,
                                      const std::shared_ptr<ViewController>& to, bool animated) {
    updateBars();
    if (!isViewLoaded()) {
        return;
    }
    auto v = ViewController::view();
    if (to) {
        auto toView = to->view();
        fitTopView(*to, *toView);
        // The old view normally is subview 0, so the new one goes to index 1, above it and still
        // under both bars; with no old view in place it goes to the bottom.
        auto fromIndex = from && from->isViewLoaded() && from->view()->superview() == v ? 1 : 0;
        v->insertSubview(toView, fromIndex);
    }
    bool onScreen = isAppeared();
    // Off screen the views are swapped at once, with no appearance callbacks.
    if (!onScreen) {
        if (from && from != to && from->isViewLoaded()) {
            from->view()->removeFromSuperview();
        }
        return;
    }
    if (from) {
        from->beginAppearanceTransition(false, animated);
    }
    if (to) {
        to->beginAppearanceTransition(true, animated);
    }
    // The captured pointers keep a popped controller alive until its end callback has run,
    // although the stack has let go of it. The old view stays in place until then too.
    afterTransition(animated, [from, to] {
        if (from && from != to && from->isViewLoaded()) {
            from->view()->removeFromSuperview();
        }
        if (to) {
            to->endAppearanceTransition();
        }
        if (from) {
            from->endAppearanceTransition();
        }
    });
}

void NavigationController::updateBars() {
    auto top = topViewController();
    // The bar belongs to this controller and stores the closure, so a strong pointer in it would
    // form a cycle and keep the controller alive.
    auto weak = std::weak_ptr<ViewController>(shared_from_this());
    m_navigationBar->show(top ? &top->navigationItem() : nullptr, childViewControllers().size() > 1, [weak] {
        if (auto self = std::static_pointer_cast<NavigationController>(weak.lock())) {
            self->popViewControllerAnimated(true);
        }
    });
    m_toolbar->setItems(top ? top->toolbarItems() : std::vector<std::shared_ptr<BarButtonItem>>{});
}

void NavigationController::setNavigationBarHidden(bool hidden, bool) {
    requireMainThread("NavigationController::setNavigationBarHidden");
    // The flag must be set before layoutTop, which reads it through contentFrame.
    m_navigationBar->setHidden(hidden);
    layoutTop();
}

void NavigationController::setToolbarHidden(bool hidden, bool) {
    requireMainThread("NavigationController::setToolbarHidden");
    m_toolbar->setHidden(hidden);
    layoutTop();
}

}  // namespace plat::ui
