/*
 * Keeps at most one button of a set selected. Each button gets a touch-up action that carries its
 * index; a tap selects that index and then tells the delegate, while selecting by code tells it
 * nothing.
 */
#include "platform/ui/RadioButtonSetController.h"

#include "platform/ui/Control.h"

namespace plat::ui {

RadioButtonSetController::~RadioButtonSetController() {
    releaseButtons();
}

void RadioButtonSetController::releaseButtons() {
    // The two lists run in parallel: target i was issued by button i. Buttons may outlive this
    // controller, so their actions are taken back.
    for (size_t i = 0; i < m_buttons.size() && i < m_targets.size(); ++i) {
        m_buttons[i]->removeTarget(m_targets[i]);
    }
    m_buttons.clear();
    m_targets.clear();
}

void RadioButtonSetController::setButtons(std::vector<std::shared_ptr<Button>> buttons) {
    releaseButtons();
    m_selected = kNoSelection;
    m_buttons = std::move(buttons);
    // The actions hold a weak handle, so a tap arriving after the controller is gone does nothing.
    std::weak_ptr<RadioButtonSetController*> self = m_self;
    for (size_t i = 0; i < m_buttons.size(); ++i) {
        m_buttons[i]->setSelected(false);
        m_targets.push_back(m_buttons[i]->addTarget(
            [self, i](Control&) {
                if (auto alive = self.lock()) {
                    (*alive)->tapped(i);
                }
            },
            ControlEventTouchUpInside));
    }
}

void RadioButtonSetController::setSelectedIndex(long index) {
    // An index outside the set clears the selection: with three buttons, 3 deselects all.
    m_selected = index >= 0 && index < static_cast<long>(m_buttons.size()) ? index : kNoSelection;
    for (size_t i = 0; i < m_buttons.size(); ++i) {
        m_buttons[i]->setSelected(static_cast<long>(i) == m_selected);
    }
}

void RadioButtonSetController::tapped(size_t index) {
    setSelectedIndex(static_cast<long>(index));
    if (auto delegate = m_delegate.lock()) {
        delegate->radioButtonSetController(*this, index);
    }
}

}  // namespace plat::ui
