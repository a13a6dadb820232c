#pragma once
// A value between a minimum and a maximum, set by a finger along the track. Continuous, it sends
// value-changed with every move; otherwise once, when the finger lifts with a changed value.

#include "platform/ui/Control.h"

namespace plat::ui {

class Slider : public Control {
public:
    static std::shared_ptr<Slider> create(const Rect& frame = {});

    using Control::Control;
    std::string className() const override { return "UISlider"; }

    double value() const { return m_value; }
    // Clamped to the limits; no event.
    void setValue(double value, bool animated = false);
    double minimumValue() const { return m_minimum; }
    void setMinimumValue(double value);
    double maximumValue() const { return m_maximum; }
    void setMaximumValue(double value);
    bool isContinuous() const { return m_continuous; }
    void setContinuous(bool continuous) { m_continuous = continuous; }
    // Where on the track (own coordinates) a value sits.
    double positionForValue(double value) const;

protected:
    void beginTracking(const Point& point) override;
    void continueTracking(const Point& point) override;
    void endTracking(const Point& point) override;

private:
    void track(const Point& point);

    double m_value = 0;
    double m_minimum = 0;
    double m_maximum = 1;
    bool m_continuous = true;
    double m_valueAtStart = 0;
};

}  // namespace plat::ui
