#pragma once
// Begins when the fingers have moved kHysteresis points, changes with every move and ends when
// the last finger lifts. Its velocity is that of the last move, and 0 when the fingers stood still
// for kStillTime seconds of plat::Clock before lifting.

#include "platform/ui/GestureRecognizer.h"

#include <functional>

namespace plat::ui {

class PanGestureRecognizer : public GestureRecognizer {
public:
    static constexpr double kHysteresis = 10;
    static constexpr double kStillTime = 0.05;

    using GestureRecognizer::GestureRecognizer;
    std::string className() const override { return "UIPanGestureRecognizer"; }

    long minimumNumberOfTouches() const { return m_minimumTouches; }
    void setMinimumNumberOfTouches(long touches) { m_minimumTouches = touches; }
    long maximumNumberOfTouches() const { return m_maximumTouches; }
    void setMaximumNumberOfTouches(long touches) { m_maximumTouches = touches; }

    // In the view's coordinates (null: the window's), in points and points per second.
    Point translationInView(const View* view) const;
    void setTranslation(const Point& translation, const View* view);
    Point velocityInView(const View* view) const;

    // Asked when the fingers have moved far enough, with their travel in window points: a pan
    // that may not take that motion fails, leaving it to the recognizers of the views above.
    using MayBegin = std::function<bool(Point travel)>;
    void setMayBegin(MayBegin mayBegin) { m_mayBegin = std::move(mayBegin); }

protected:
    void touchesBegan(const Touches& touches, const Event& event) override;
    void touchesMoved(const Touches& touches, const Event& event) override;
    void touchesEnded(const Touches& touches, const Event& event) override;
    void reset() override;

private:
    Point scaleToView(const Point& vector, const View* view) const;

    long m_minimumTouches = 1;
    long m_maximumTouches = 1000;
    Point m_start;  // window coordinates
    Point m_last;   // window coordinates
    double m_lastTime = 0;
    Point m_velocity;  // window points per second
    MayBegin m_mayBegin;
};

}  // namespace plat::ui
