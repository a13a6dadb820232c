#pragma once
// Begins once the fingers have stayed down for minimumPressDuration seconds of plat::Clock within
// allowableMovement points; changes as they move and ends when they lift.

#include "platform/ui/GestureRecognizer.h"

namespace plat::ui {

class LongPressGestureRecognizer : public GestureRecognizer {
public:
    using GestureRecognizer::GestureRecognizer;
    std::string className() const override { return "UILongPressGestureRecognizer"; }

    double minimumPressDuration() const { return m_duration; }
    void setMinimumPressDuration(double seconds) { m_duration = seconds; }
    double allowableMovement() const { return m_allowableMovement; }
    void setAllowableMovement(double points) { m_allowableMovement = points; }
    long numberOfTouchesRequired() const { return m_touchesRequired; }
    void setNumberOfTouchesRequired(long touches) { m_touchesRequired = touches; }

protected:
    void touchesBegan(const Touches& touches, const Event& event) override;
    void touchesMoved(const Touches& touches, const Event& event) override;
    void touchesEnded(const Touches& touches, const Event& event) override;
    void reset() override;

private:
    double m_duration = 0.5;
    double m_allowableMovement = 10;
    long m_touchesRequired = 1;
    Point m_start;
    unsigned m_generation = 0;  // a press timer of an older sequence does nothing
};

}  // namespace plat::ui
