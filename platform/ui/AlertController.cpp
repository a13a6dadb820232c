/*
 * Builds alerts and sheets as controllers and turns a tap on an action into a dismissal followed
 * by that action's handler. The style given at creation decides in init how the controller is
 * presented and later whether text fields are allowed. Taps by title and by action share the same
 * checks.
 */
#include "platform/ui/AlertController.h"

#include "platform/core/Assert.h"
#include "platform/ui/Create.h"
#include "platform/ui/MainThread.h"

#include <algorithm>

namespace plat::ui {

std::shared_ptr<AlertAction> AlertAction::create(const std::string& title, AlertActionStyle style, Handler handler) {
    return std::make_shared<AlertAction>(title, style, std::move(handler));
}

std::shared_ptr<AlertController> AlertController::create(const std::string& title, const std::string& message,
                                                         AlertControllerStyle preferredStyle) {
    auto controller = ui::create<AlertController>(message, preferredStyle);
    controller->setTitle(title);
    return controller;
}

AlertController::AlertController(std::string message, AlertControllerStyle preferredStyle)
    : m_message(std::move(message)), m_style(preferredStyle) {}

void AlertController::init() {
    ViewController::init();
    // A sheet becomes a popover only where a popover leaves its presenter showing. Otherwise it is
    // presented over the full screen, as an alert always is.
    bool popover =
        m_style == AlertControllerStyle::ActionSheet && keepsPresenterShowing(ModalPresentationStyle::Popover);
    setModalPresentationStyle(popover ? ModalPresentationStyle::Popover : ModalPresentationStyle::OverFullScreen);
    setPreferredContentSize(Size{270, 200});
}

void AlertController::addAction(std::shared_ptr<AlertAction> action) {
    requireMainThread("AlertController::addAction");
    ZK_ASSERT(action, "AlertController::addAction: the action must not be null");
    // The existing actions are searched only when the new one is a cancel action; other styles may
    // repeat freely.
    ZK_ASSERT(action->style() != AlertActionStyle::Cancel ||
                  std::none_of(m_actions.begin(), m_actions.end(),
                               [](const auto& a) { return a->style() == AlertActionStyle::Cancel; }),
              "UIAlertController can only have one action with a style of UIAlertActionStyleCancel");
    m_actions.push_back(std::move(action));
}

void AlertController::addTextFieldWithConfigurationHandler(
    const std::function<void(TextField&)>& configurationHandler) {
    requireMainThread("AlertController::addTextFieldWithConfigurationHandler");
    ZK_ASSERT(m_style == AlertControllerStyle::Alert,
              "Text fields can only be added to an alert controller of style UIAlertControllerStyleAlert");
    auto field = TextField::create(Rect(0, 0, 240, 30));
    // The handler sets up the field before it joins textFields, so it must use its argument and
    // not look for the field in the list.
    if (configurationHandler) {
        configurationHandler(*field);
    }
    m_textFields.push_back(std::move(field));
}

bool AlertController::tapAction(const std::shared_ptr<AlertAction>& action) {
    requireMainThread("AlertController::tapAction");
    // The action is matched by identity, so another action object with the same title is refused.
    // Being presented and fully appeared is also required, which rules out taps during a
    // transition.
    if (!action || !action->isEnabled() || m_tapped || !isAppeared() || !presentingViewController() ||
        std::find(m_actions.begin(), m_actions.end(), action) == m_actions.end()) {
        return false;
    }
    // Blocks a second tap while the dismissal runs, so only one handler is called.
    m_tapped = true;
    auto self = std::static_pointer_cast<AlertController>(shared_from_this());
    // The block holds the controller and the action until the dismissal is over. The flag is
    // cleared before the handler runs, so the handler may present this same controller again and
    // have it accept taps.
    dismissViewControllerAnimated(true, [self, action] {
        self->m_tapped = false;
        if (auto handler = action->handler()) {
            handler(*action);
        }
    });
    return true;
}

bool AlertController::tapAction(const std::string& title) {
    // The first action with the title decides: if two are called "OK" and the first is disabled,
    // the answer is false and the second is not tried.
    auto found = std::find_if(m_actions.begin(), m_actions.end(), [&](const auto& a) { return a->title() == title; });
    return found != m_actions.end() && tapAction(*found);
}

}  // namespace plat::ui
