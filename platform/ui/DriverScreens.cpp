/*
 * Acts on the shared Application and on whatever its key window shows at the moment of the call.
 * Lookups start from live state (the chain of presented controllers, the visible alerts and
 * sheets, the window's subviews) and keep nothing between calls. Bar items, tabs and the area
 * outside a popover are reached through tap(), so they take the touch path a finger would, while
 * alert actions and sheet buttons are invoked directly on their owner. Lookups that find no target
 * make the bool methods return false, but a malformed URL, an absent bar item or an absent tab
 * trips an assertion.
 */
#include "platform/ui/Driver.h"

#include "platform/core/Assert.h"
#include "platform/ui/PopoverBackground.h"
#include "platform/ui/Window.h"

#include <algorithm>

namespace plat::ui::testing {

void Driver::memoryWarning() {
    Application::shared().receiveMemoryWarning();
}

bool Driver::launch(const Application::DelegateFactory& delegateFactory, const Value& options) {
    return Application::shared().launch(delegateFactory, options);
}

bool Driver::openURLIntoApp(const std::string& url, const std::string& sourceApplication) {
    auto parsed = URL::parse(url);
    ZK_ASSERT(parsed, "Driver::openURLIntoApp: not a URL: " + url);
    return Application::shared().openURLFromOutside(*parsed, sourceApplication);
}

// Follows presentedViewController() from the window's root, so the root comes first and the
// controller presented last is at the back. Without a key window or a root the result is empty,
// which topController() turns into null.
std::vector<std::shared_ptr<ViewController>> Driver::presentedStack() const {
    std::vector<std::shared_ptr<ViewController>> stack;
    auto window = Application::shared().keyWindow();
    for (auto c = window ? window->rootViewController() : nullptr; c; c = c->presentedViewController()) {
        stack.push_back(c);
    }
    return stack;
}

std::shared_ptr<ViewController> Driver::topController() const {
    auto stack = presentedStack();
    return stack.empty() ? nullptr : stack.back();
}

std::vector<std::shared_ptr<ViewController>> Driver::navigationStack(
    const std::shared_ptr<NavigationController>& nav) const {
    return nav->viewControllers();
}

void Driver::tapNavigationItem(const std::shared_ptr<NavigationController>& nav,
                               const std::shared_ptr<BarButtonItem>& item) {
    // The rectangle is in the bar's own coordinates, and tap() converts from the view it is given,
    // so the bar must be the one passed on.
    const auto& bar = nav->navigationBar();
    Rect rect = bar->rectForItem(item);
    ZK_ASSERT(!rect.isEmpty(), "Driver::tapNavigationItem: the item is not on the bar");
    tap(bar, Point{rect.x() + rect.width() / 2, rect.y() + rect.height() / 2});
}

void Driver::tapTab(const std::shared_ptr<TabBarController>& tabs, long index) {
    const auto& bar = tabs->tabBar();
    Rect rect = bar->rectForItemAtIndex(index);
    ZK_ASSERT(!rect.isEmpty(), "Driver::tapTab: no tab " + std::to_string(index));
    tap(bar, Point{rect.x() + rect.width() / 2, rect.y() + rect.height() / 2});
}

bool Driver::rotate(InterfaceOrientation orientation) {
    auto window = Application::shared().keyWindow();
    return window && window->rotateTo(orientation);
}

bool Driver::typeIntoAlertField(long index, const std::string& text) {
    std::shared_ptr<TextField> field;
    // Alert views win over an alert controller: the controller is looked at only when no alert
    // view is up.
    if (auto alerts = alertViews(); !alerts.empty()) {
        field = alerts.back()->textFieldAtIndex(index);
    } else if (auto controller = alertController()) {
        const auto& fields = controller->textFields();
        // A negative or too large index gives a null field, and the method then returns false.
        field = index >= 0 && index < static_cast<long>(fields.size()) ? fields[index] : nullptr;
    }
    // The order matters: the text is typed only once the field has accepted first responder.
    return field && field->becomeFirstResponder() && type(text);
}

std::shared_ptr<AlertController> Driver::alertController() const {
    // Only the end of the presented chain counts, so an alert controller that has itself presented
    // something is not found.
    return std::dynamic_pointer_cast<AlertController>(topController());
}

bool Driver::tapAlertAction(const std::string& title) {
    auto controller = alertController();
    return controller && controller->tapAction(title);
}

std::vector<std::shared_ptr<ActionSheet>> Driver::actionSheets() const {
    return ActionSheet::visibleSheets();
}

bool Driver::tapSheetButton(const std::string& title) {
    auto sheets = actionSheets();
    if (sheets.empty()) {
        return false;
    }
    const auto& titles = sheets.back()->buttonTitles();
    auto found = std::find(titles.begin(), titles.end(), title);
    // The distance from the beginning is the button index: with titles "Delete", "Cancel", asking
    // for "Cancel" taps 1. Of two equal titles the first is tapped.
    return found != titles.end() && sheets.back()->tapButton(found - titles.begin());
}

bool Driver::tapOutsidePopover() {
    auto window = Application::shared().keyWindow();
    if (!window) {
        return false;
    }
    const auto& layers = window->subviews();
    // Subviews run back to front, so walking them in reverse meets the frontmost popover
    // background first.
    for (auto layer = layers.rbegin(); layer != layers.rend(); ++layer) {
        auto background = std::dynamic_pointer_cast<PopoverBackground>(*layer);
        if (!background) {
            continue;
        }
        Rect b = window->bounds();
        // The corners are inset by 2 points to stay inside the window. For bounds of 320 x 480 at
        // the origin they are tried as (2, 2), (318, 478), (318, 2) and (2, 478), and the first
        // one the popover does not cover is tapped.
        for (Point corner : {Point{b.x() + 2, b.y() + 2}, Point{b.maxX() - 2, b.maxY() - 2},
                             Point{b.maxX() - 2, b.y() + 2}, Point{b.x() + 2, b.maxY() - 2}}) {
            if (!background->popoverFrame().contains(corner)) {
                tap(window, corner);
                return true;
            }
        }
        // The popover covers all four corners. Backgrounds further back are not tried.
        return false;
    }
    return false;
}

}  // namespace plat::ui::testing
