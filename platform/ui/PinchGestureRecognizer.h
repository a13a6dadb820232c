#pragma once
// Two fingers: begins when their distance has changed, reports the scale against the distance
// they started at, and ends when one lifts.

#include "platform/ui/GestureRecognizer.h"

namespace plat::ui {

class PinchGestureRecognizer : public GestureRecognizer {
public:
    using GestureRecognizer::GestureRecognizer;
    std::string className() const override { return "UIPinchGestureRecognizer"; }

    double scale() const { return m_scale; }
    void setScale(double scale);

protected:
    void touchesBegan(const Touches& touches, const Event& event) override;
    void touchesMoved(const Touches& touches, const Event& event) override;
    void touchesEnded(const Touches& touches, const Event& event) override;
    void reset() override;

private:
    double distance() const;

    double m_startDistance = 0;
    double m_scale = 1;
};

}  // namespace plat::ui
