/*
 * Gives a test a freshly reset user interface, lets it read alerts, HUDs and opened URLs, and
 * passes lifecycle events on. The driver holds no state of its own: its calls work on process-wide
 * objects, so two drivers alive at once would share one application, and the end of either would
 * reset it for both. Alert taps go to the last visible alert, the one in front.
 */
#include "platform/ui/Driver.h"

#include "platform/ui/Application.h"
#include "platform/ui/Device.h"
#include "platform/ui/Window.h"

#include <algorithm>

namespace plat::ui::testing {

std::ostream& operator<<(std::ostream& out, const ShownAlert& alert) {
    out << "{\"" << alert.title << "\", \"" << alert.message << "\", [";
    for (size_t i = 0; i < alert.buttons.size(); ++i) {
        // The separator goes before an entry, not after it, so two buttons print as ["OK",
        // "Cancel"].
        out << (i ? ", \"" : "\"") << alert.buttons[i] << "\"";
    }
    return out << "]}";
}

Driver::Driver() {
    Application::resetForTesting();
    ActionSheet::resetForTesting();
    Device::resetForTesting();
    // Answering true tells the application that the URL was opened.
    Application::shared().setURLOpener([](const URL&) { return true; });
}

Driver::~Driver() {
    Application::resetForTesting();
    ActionSheet::resetForTesting();
    Device::resetForTesting();
}

std::vector<ShownAlert> Driver::alerts() const {
    std::vector<ShownAlert> shown;
    for (const auto& alert : alertViews()) {
        shown.push_back({alert->title(), alert->message(), alert->buttonTitles()});
    }
    return shown;
}

std::vector<std::shared_ptr<AlertView>> Driver::alertViews() const {
    return Application::shared().visibleAlerts();
}

bool Driver::tapAlertButton(long buttonIndex) {
    auto alerts = alertViews();
    // The emptiness check must come first, since back() on an empty vector is undefined.
    return !alerts.empty() && alerts.back()->tapButton(buttonIndex);
}

bool Driver::tapAlertButton(const std::string& title) {
    auto alerts = alertViews();
    if (alerts.empty()) {
        return false;
    }
    const auto& titles = alerts.back()->buttonTitles();
    auto found = std::find(titles.begin(), titles.end(), title);
    // A title's position is its button index, so with duplicate titles the first one is tapped; in
    // {"Cancel", "OK"}, "OK" taps button 1.
    return found != titles.end() && alerts.back()->tapButton(found - titles.begin());
}

std::vector<std::shared_ptr<ProgressHUD>> Driver::huds(const std::shared_ptr<View>& view) const {
    return ProgressHUD::allHUDsForView(view);
}

std::vector<std::string> Driver::openedURLs() const {
    std::vector<std::string> urls;
    for (const auto& url : Application::shared().openedURLs()) {
        urls.push_back(url.absoluteString());
    }
    return urls;
}

void Driver::enterBackground() {
    Application::shared().enterBackground();
}

void Driver::enterForeground() {
    Application::shared().enterForeground();
}

void Driver::terminate() {
    Application::shared().terminate();
}

}  // namespace plat::ui::testing
