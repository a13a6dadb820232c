#pragma once
// Recognizes when the required number of fingers come down and lift without moving more than
// kAllowableMovement points, on every tap count that is a multiple of the required taps (a
// single-tap recognizer fires on both taps of a double tap, as UIKit's does).

#include "platform/ui/GestureRecognizer.h"

namespace plat::ui {

class TapGestureRecognizer : public GestureRecognizer {
public:
    static constexpr double kAllowableMovement = 10;

    using GestureRecognizer::GestureRecognizer;
    std::string className() const override { return "UITapGestureRecognizer"; }

    long numberOfTapsRequired() const { return m_taps; }
    void setNumberOfTapsRequired(long taps) { m_taps = taps; }
    long numberOfTouchesRequired() const { return m_touchesRequired; }
    void setNumberOfTouchesRequired(long touches) { m_touchesRequired = touches; }

protected:
    void touchesBegan(const Touches& touches, const Event& event) override;
    void touchesMoved(const Touches& touches, const Event& event) override;
    void touchesEnded(const Touches& touches, const Event& event) override;
    void reset() override;

private:
    long m_taps = 1;
    long m_touchesRequired = 1;
    size_t m_seen = 0;  // fingers down in this sequence
    Point m_start;      // window coordinates of the first finger
};

}  // namespace plat::ui
