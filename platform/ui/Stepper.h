#pragma once
// A value stepped by its minus (left half) and plus (right half) buttons within its limits,
// wrapping around when asked to; each step sends value-changed.

#include "platform/ui/Control.h"

namespace plat::ui {

class Stepper : public Control {
public:
    static std::shared_ptr<Stepper> create(const Rect& frame = Rect(0, 0, 94, 29));

    using Control::Control;
    std::string className() const override { return "UIStepper"; }

    double value() const { return m_value; }
    void setValue(double value);
    double minimumValue() const { return m_minimum; }
    void setMinimumValue(double value) {
        m_minimum = value;
        setNeedsDisplay();
    }
    double maximumValue() const { return m_maximum; }
    void setMaximumValue(double value) {
        m_maximum = value;
        setNeedsDisplay();
    }
    double stepValue() const { return m_step; }
    void setStepValue(double value) { m_step = value; }
    bool wraps() const { return m_wraps; }
    void setWraps(bool wraps) {
        m_wraps = wraps;
        setNeedsDisplay();
    }
    // Whether a press of the plus or the minus half would change the value; a half that cannot is
    // drawn pale.
    bool canStep(bool up) const;

protected:
    void endTracking(const Point& point) override;

private:
    double m_value = 0;
    double m_minimum = 0;
    double m_maximum = 100;
    double m_step = 1;
    bool m_wraps = false;
};

}  // namespace plat::ui
