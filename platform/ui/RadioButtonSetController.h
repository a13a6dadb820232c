#pragma once
// A set of buttons of which one at most is selected: a tap on one selects it (and only it) and
// reports its index to the delegate; the selection can also be set by index, without a report.

#include "platform/ui/Button.h"

#include <memory>
#include <vector>

namespace plat::ui {

class RadioButtonSetController;

class RadioButtonSetControllerDelegate {
public:
    virtual ~RadioButtonSetControllerDelegate() = default;
    virtual void radioButtonSetController(RadioButtonSetController& controller, unsigned long selectedIndex) = 0;
};

class RadioButtonSetController {
public:
    static constexpr long kNoSelection = -1;

    RadioButtonSetController() = default;
    ~RadioButtonSetController();
    RadioButtonSetController(const RadioButtonSetController&) = delete;
    RadioButtonSetController& operator=(const RadioButtonSetController&) = delete;

    std::shared_ptr<RadioButtonSetControllerDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<RadioButtonSetControllerDelegate> delegate) { m_delegate = std::move(delegate); }

    // Takes over the buttons (the old ones are let go); none is selected until told.
    void setButtons(std::vector<std::shared_ptr<Button>> buttons);
    const std::vector<std::shared_ptr<Button>>& buttons() const { return m_buttons; }

    long selectedIndex() const { return m_selected; }
    // An index outside the buttons selects none.
    void setSelectedIndex(long index);

private:
    void releaseButtons();
    void tapped(size_t index);

    std::weak_ptr<RadioButtonSetControllerDelegate> m_delegate;
    std::vector<std::shared_ptr<Button>> m_buttons;
    std::vector<int> m_targets;  // the tap target of each button
    long m_selected = kNoSelection;
    std::shared_ptr<RadioButtonSetController*> m_self = std::make_shared<RadioButtonSetController*>(this);
};

}  // namespace plat::ui
