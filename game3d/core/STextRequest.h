#pragma once
// How a text is drawn into a texture: alignment and effect flags, the text and effect colours, the
// effect offset, the font name and size. Text drawers fill one and hand it to the resource
// manager with the text.

#include <cstdint>

struct STextRequest {
    enum Flags : uint32_t {
        TEXT_CENTER = 0x2,
        TEXT_RIGHT = 0x4,        // when not centred
        TEXT_FIT_WIDTH = 0x100,  // kept, not read by the drawing
        TEXT_SHADOW = 0x1000,
        TEXT_OUTLINE = 0x2000,
    };

    uint32_t m_nFlags = 0;
    float m_vColor[4] = {1.0f, 1.0f, 1.0f, 1.0f};           // RGBA in 0..1
    float m_vColorEffect[4] = {0.25f, 0.25f, 0.25f, 1.0f};  // shadow or outline; alpha = shadow opacity
    float m_fEffectX = 0.0f;                                // shadow offset to the right; |x| + 1 is the outline width
    float m_fEffectY = 0.0f;                                // shadow offset downwards
    char m_szFont[32] = "Helvetica";
    float m_fFontSize = 16.0f;  // points, cut to an integer
};
