#pragma once
// Recognizes a finger that travels at least kMinimumDistance points in its direction, mostly along
// that axis, and lifts.

#include "platform/ui/GestureRecognizer.h"

namespace plat::ui {

enum SwipeGestureRecognizerDirection : unsigned {
    SwipeDirectionRight = 1,
    SwipeDirectionLeft = 2,
    SwipeDirectionUp = 4,
    SwipeDirectionDown = 8,
};

class SwipeGestureRecognizer : public GestureRecognizer {
public:
    static constexpr double kMinimumDistance = 50;

    using GestureRecognizer::GestureRecognizer;
    std::string className() const override { return "UISwipeGestureRecognizer"; }

    unsigned direction() const { return m_direction; }
    void setDirection(unsigned direction) { m_direction = direction; }

protected:
    void touchesBegan(const Touches& touches, const Event& event) override;
    void touchesEnded(const Touches& touches, const Event& event) override;

private:
    unsigned m_direction = SwipeDirectionRight;
    Point m_start;
};

}  // namespace plat::ui
