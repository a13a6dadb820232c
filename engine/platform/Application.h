#pragma once
// The game derives its application from this class; the last one constructed is the instance. The
// director tells it the frame interval it wants, which this one only remembers: the display link
// that would follow it comes later.

#include "engine/platform/ApplicationProtocol.h"

namespace lumo2d {

class Application : public ApplicationProtocol {
public:
    Application();
    ~Application() override;

    static Application* getInstance();

    void setAnimationInterval(double interval) override { m_animationInterval = interval; }
    double getAnimationInterval() const { return m_animationInterval; }

private:
    double m_animationInterval = 0.0;
};

}  // namespace lumo2d
