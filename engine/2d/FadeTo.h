#pragma once
// Fades a node's opacity to a value; each frame's value is truncated toward zero.

#include "engine/2d/ActionInterval.h"

#include <cstdint>

namespace lumo2d {

// from + (to - from) x t in single precision, truncated toward zero.
inline uint8_t fadedByte(uint8_t from, uint8_t to, float t) {
    return static_cast<uint8_t>(static_cast<int>(from + (to - from) * t));
}

class FadeTo : public ActionInterval {
public:
    static FadeTo* create(float duration, uint8_t opacity);

    FadeTo* clone() const override { return create(m_duration, m_toOpacity); }
    FadeTo* reverse() const override { return nullptr; }
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    uint8_t m_toOpacity = 0;
    uint8_t m_fromOpacity = 0;
};

}  // namespace lumo2d
