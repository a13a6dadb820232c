#include "platform/ui/Driver.h"

#include "platform/foundation/Assert.h"
#include "platform/ui/Window.h"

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

}  // namespace plat::ui::testing
