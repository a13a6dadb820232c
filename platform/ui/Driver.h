#pragma once
// What a test sees of the user interface and how it works it, headless. Making a driver resets
// the application and makes openURL record URLs without starting anything; the driver's end
// resets the application again. Nothing here draws.

#include "platform/ui/AlertView.h"
#include "platform/ui/ProgressHUD.h"

#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace plat::ui::testing {

struct ShownAlert {
    std::string title;
    std::string message;
    std::vector<std::string> buttons;
    bool operator==(const ShownAlert&) const = default;
};

std::ostream& operator<<(std::ostream& out, const ShownAlert& alert);

class Driver {
public:
    Driver();
    ~Driver();
    Driver(const Driver&) = delete;
    Driver& operator=(const Driver&) = delete;

    // The visible alerts, in the order they were shown; the last is in front.
    std::vector<ShownAlert> alerts() const;
    std::vector<std::shared_ptr<AlertView>> alertViews() const;
    // Taps a button of the front alert; false when there is no alert or no such button.
    bool tapAlertButton(long buttonIndex);
    bool tapAlertButton(const std::string& title);

    std::vector<std::shared_ptr<ProgressHUD>> huds(const std::shared_ptr<View>& view) const;

    // The URLs the application handed on, oldest first.
    std::vector<std::string> openedURLs() const;

    void enterBackground();
    void enterForeground();
    void terminate();
};

}  // namespace plat::ui::testing
