/*
 * Shows a content controller's view over a window, with a background behind it that catches taps
 * outside. Both ways of presenting turn their anchor into window coordinates and meet in show(),
 * which places the popover, adds the views and starts the appearance. Dismissal by code and
 * outside taps meet in close(), which hides the content at once and detaches it after the
 * transition. The visible flag ties these together: it makes a repeated close harmless and tells a
 * late transition end that the popover is showing again.
 */
#include "platform/ui/PopoverController.h"

#include "platform/core/Assert.h"
#include "platform/ui/Application.h"
#include "platform/ui/MainThread.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/PopoverBackground.h"
#include "platform/ui/Toolbar.h"
#include "platform/ui/Transition.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

#include <algorithm>
#include <utility>

namespace plat::ui {

namespace {

// The item's rectangle on whichever bar of the tree shows it, in the window's coordinates.
std::optional<Rect> barItemRect(const std::shared_ptr<View>& view, const std::shared_ptr<BarButtonItem>& item,
                                const Window& window) {
    Rect rect;
    if (auto toolbar = std::dynamic_pointer_cast<Toolbar>(view)) {
        rect = toolbar->rectForItem(item);
    } else if (auto bar = std::dynamic_pointer_cast<NavigationBar>(view)) {
        rect = bar->rectForItem(item);
    }
    // An empty rectangle counts as not found here, and a hidden bar is passed over; the search
    // then goes on depth first through the subviews.
    if (!rect.isEmpty() && !view->isHidden()) {
        return view->convertRectToView(rect, &window);
    }
    for (const auto& subview : view->subviews()) {
        if (auto found = barItemRect(subview, item, window)) {
            return found;
        }
    }
    return std::nullopt;
}

}  // namespace

std::shared_ptr<PopoverController> PopoverController::create(std::shared_ptr<ViewController> contentViewController) {
    return std::make_shared<PopoverController>(std::move(contentViewController));
}

PopoverController::PopoverController(std::shared_ptr<ViewController> contentViewController)
    : m_content(std::move(contentViewController)) {
    ZK_ASSERT(m_content, "PopoverController: the content view controller must not be null");
}

PopoverController::~PopoverController() {
    if (m_background) {
        m_background->removeFromSuperview();
    }
    // Asking first avoids loading a view just to remove it.
    if (m_content->isViewLoaded()) {
        m_content->view()->removeFromSuperview();
    }
}

Size PopoverController::popoverContentSize() const {
    // A size counts when both its sides are positive, so a preferred 200 x 0 falls through to 320
    // x 480.
    if (m_contentSize.width > 0 && m_contentSize.height > 0) {
        return m_contentSize;
    }
    auto preferred = m_content->preferredContentSize();
    return preferred.width > 0 && preferred.height > 0 ? preferred : Size{320, 480};
}

void PopoverController::presentPopoverFromRect(const Rect& rect, const std::shared_ptr<View>& inView,
                                               unsigned arrowDirections, bool animated) {
    requireMainThread("PopoverController::presentPopoverFromRect");
    ZK_ASSERT(inView && inView->window(), "Popovers cannot be presented from a view which does not have a window.");
    auto window = inView->window();
    show(window, inView->convertRectToView(rect, window.get()), arrowDirections, animated);
}

void PopoverController::presentPopoverFromBarButtonItem(const std::shared_ptr<BarButtonItem>& item,
                                                        unsigned arrowDirections, bool animated) {
    requireMainThread("PopoverController::presentPopoverFromBarButtonItem");
    auto window = Application::shared().keyWindow();
    auto anchor = window && item ? barItemRect(window, item, *window) : std::nullopt;
    ZK_ASSERT(anchor, "Popovers cannot be presented from a bar button item which is not on a visible bar.");
    show(window, *anchor, arrowDirections, animated);
}

void PopoverController::show(const std::shared_ptr<Window>& window, const Rect& anchor, unsigned arrowDirections,
                             bool animated) {
    // The old background must leave the window before m_background is replaced below.
    if (m_visible) {
        close(false);
    }
    Rect b = window->bounds();
    Size size = popoverContentSize();
    // A popover wider than the window would reverse the clamp limits for x.
    size.width = std::min(size.width, b.width());
    // Below is preferred, and kept even without room when the down arrow is not permitted. In a
    // window 768 high, an anchor from 660 to 700 and a height of 480 would reach 1180, so with
    // down permitted the popover goes above, at 660 - 480 = 180.
    bool below = anchor.maxY() + size.height <= b.maxY() || !(arrowDirections & PopoverArrowDirectionDown);
    m_arrows = below ? PopoverArrowDirectionUp : PopoverArrowDirectionDown;
    double x = std::clamp(anchor.x() + anchor.width() / 2 - size.width / 2, b.x(), b.maxX() - size.width);
    double y = below ? anchor.maxY() : std::max(b.y(), anchor.y() - size.height);
    m_frame = Rect(x, y, size.width, size.height);

    // The popover owns the background and the background owns this callback, so a strong reference
    // would keep both alive forever.
    std::weak_ptr<PopoverController> weak = weak_from_this();
    m_background = PopoverBackground::create(b, [weak] {
        if (auto self = weak.lock()) {
            self->tappedOutside();
        }
    });
    m_background->setPopoverFrame(m_frame);
    auto content = m_content->view();
    content->setFrame(m_frame);
    // A close whose transition is still running has left the view hidden. A view hidden by someone
    // else stays as it is.
    if (std::exchange(m_contentHiddenByClose, false)) {
        content->setHidden(false);
    }
    window->addSubview(m_background);
    // Added after the background so that it lies above it.
    window->addSubview(content);
    m_visible = true;
    m_content->beginAppearanceTransition(true, animated);
    // The transition holds the content controller itself, so its appearance is completed even if
    // the popover is released meanwhile.
    auto controller = m_content;
    afterTransition(animated, [controller] { controller->endAppearanceTransition(); });
}

void PopoverController::dismissPopoverAnimated(bool animated) {
    requireMainThread("PopoverController::dismissPopoverAnimated");
    close(animated);
}

void PopoverController::close(bool animated) {
    if (!m_visible) {
        return;
    }
    // Cleared before the content controller is called, so a nested dismissal returns at once.
    m_visible = false;
    m_background->removeFromSuperview();
    m_background.reset();
    m_content->beginAppearanceTransition(false, animated);
    // Gone from the next frame; the view leaves the window when the transition ends.
    const auto content = m_content->view();
    // Records whether this close is what hides the view, so that the end of the transition does
    // not reveal one that was already hidden.
    const bool hides = !content->isHidden();
    m_contentHiddenByClose = m_contentHiddenByClose || hides;
    content->setHidden(true);
    std::weak_ptr<PopoverController> weak = weak_from_this();
    auto controller = m_content;
    afterTransition(animated, [weak, controller, hides] {
        auto self = weak.lock();
        if (!self || !self->m_visible) {  // not shown again meanwhile
            controller->view()->removeFromSuperview();
            if (hides) {
                controller->view()->setHidden(false);
            }
            if (self) {
                self->m_contentHiddenByClose = false;
            }
        }
        // Runs even when the popover was shown again, to pair with the begin call above.
        controller->endAppearanceTransition();
    });
}

void PopoverController::tappedOutside() {
    // Keeps the popover alive through the delegate calls, where its owner may drop the last
    // reference.
    auto self = shared_from_this();
    auto delegate = m_delegate.lock();
    if (delegate && !delegate->popoverControllerShouldDismissPopover(*this)) {
        return;
    }
    close(true);
    if (delegate) {
        delegate->popoverControllerDidDismissPopover(*this);
    }
}

}  // namespace plat::ui
