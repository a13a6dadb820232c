#pragma once
// Tints a node to a colour; each channel moves like a fade.

#include "engine/2d/ActionInterval.h"
#include "engine/base/Color.h"

namespace lumo2d {

class TintTo : public ActionInterval {
public:
    static TintTo* create(float duration, uint8_t red, uint8_t green, uint8_t blue);

    TintTo* clone() const override { return create(m_duration, m_to.r, m_to.g, m_to.b); }
    TintTo* reverse() const override { return nullptr; }
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    Color3B m_to;
    Color3B m_from;
};

}  // namespace lumo2d
