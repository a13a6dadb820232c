#pragma once
// The flag word every body starts with. Bits of the bodies: 0x10 lit pass, 0x20 simple pass, 0x80
// reflective, 0x1000 the animation frame changed since the key was last computed, 0x2000 the
// matrix still waits for the parent's, 0x8000 the model turns from y-up to z-up.

#include <cstdint>

namespace Hollo3D {

class CFlag {
public:
    static constexpr uint32_t FLAG_LIT = 0x10;
    static constexpr uint32_t FLAG_SIMPLE = 0x20;
    static constexpr uint32_t FLAG_REFLECTIVE = 0x80;
    static constexpr uint32_t FLAG_FRAME_CHANGED = 0x1000;
    static constexpr uint32_t FLAG_PARENT_PENDING = 0x2000;
    static constexpr uint32_t FLAG_Z_UP = 0x8000;

    bool HasFlag(uint32_t bits) const { return (m_nFlag & bits) != 0; }
    void SetFlag(uint32_t bits) { m_nFlag |= bits; }
    void ClearFlag(uint32_t bits) { m_nFlag &= ~bits; }

    uint32_t m_nFlag = 0;
};

}  // namespace Hollo3D
