#pragma once
// An alert or action sheet presented as a controller: title, message, actions with styles and, for
// alerts, text fields. A tap on an action's button dismisses the controller and runs the action's
// handler once the dismissal is over, so the handler may present something else. An alert leaves
// its presenter showing; a sheet is a popover on a pad and covers the screen's bottom on a phone.

#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace plat::ui {

enum class AlertControllerStyle { ActionSheet = 0, Alert = 1 };
enum class AlertActionStyle { Default = 0, Cancel = 1, Destructive = 2 };

class AlertAction {
public:
    using Handler = std::function<void(AlertAction&)>;

    static std::shared_ptr<AlertAction> create(const std::string& title, AlertActionStyle style, Handler handler = {});
    AlertAction(std::string title, AlertActionStyle style, Handler handler)
        : m_title(std::move(title)), m_style(style), m_handler(std::move(handler)) {}

    const std::string& title() const { return m_title; }
    AlertActionStyle style() const { return m_style; }
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled) { m_enabled = enabled; }
    const Handler& handler() const { return m_handler; }

private:
    std::string m_title;
    AlertActionStyle m_style;
    Handler m_handler;
    bool m_enabled = true;
};

class AlertController : public ViewController {
public:
    static std::shared_ptr<AlertController> create(const std::string& title, const std::string& message,
                                                   AlertControllerStyle preferredStyle);
    AlertController(std::string message, AlertControllerStyle preferredStyle);
    void init() override;

    const std::string& message() const { return m_message; }
    void setMessage(const std::string& message) { m_message = message; }
    AlertControllerStyle preferredStyle() const { return m_style; }

    // A second cancel action is a programming error, as is a text field on a sheet.
    void addAction(std::shared_ptr<AlertAction> action);
    const std::vector<std::shared_ptr<AlertAction>>& actions() const { return m_actions; }
    void addTextFieldWithConfigurationHandler(const std::function<void(TextField&)>& configurationHandler = {});
    const std::vector<std::shared_ptr<TextField>>& textFields() const { return m_textFields; }

    // What a tap on the action's button does; false when the controller is not presented and
    // settled, or the action is disabled or not its own.
    bool tapAction(const std::shared_ptr<AlertAction>& action);
    bool tapAction(const std::string& title);

private:
    std::string m_message;
    AlertControllerStyle m_style;
    std::vector<std::shared_ptr<AlertAction>> m_actions;
    std::vector<std::shared_ptr<TextField>> m_textFields;
    bool m_tapped = false;  // one tap per presentation
};

}  // namespace plat::ui
