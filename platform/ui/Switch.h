#pragma once
// On or off; a tap turns it over and sends value-changed.

#include "platform/ui/Control.h"

namespace plat::ui {

class Switch : public Control {
public:
    static std::shared_ptr<Switch> create(const Rect& frame = {});

    using Control::Control;
    std::string className() const override { return "UISwitch"; }

    bool isOn() const { return m_on; }
    void setOn(bool on, bool animated = false);

protected:
    void endTracking(const Point& point) override;

private:
    bool m_on = false;
};

}  // namespace plat::ui
