#pragma once
// The render engine's engine-wide values: the option word, the multisample count, the view
// frustum and the GL strings read when the engine starts. One copy per process, main thread only.

#include "game3d/core/Vectormath.h"

#include <cstdint>

namespace Hollo3D {

// Bits 0..11: the current pass. Higher bits: debug drawing, overlays and lighting options.
enum RenderFlag : uint32_t {
    RENDER_PASS_MASK = 0xFFF,
    RENDER_DEBUG_BODIES = 1u << 16,
    RENDER_DEBUG_CAMERA = 1u << 17,
    RENDER_DEBUG_LIGHT = 1u << 18,
    RENDER_DEBUG_SCENE = 1u << 19,
    RENDER_SHOW_SHADOWMAP = 1u << 20,
    RENDER_SHOW_REFLECTION = 1u << 21,
    RENDER_SHOW_REFRACTION = 1u << 22,
    RENDER_SHOW_TOUCHES = 1u << 23,
    RENDER_SCREEN_STENCIL = 1u << 24,
    RENDER_PIXEL_LIGHTING = 1u << 25,
    RENDER_CARTOON = 1u << 26,
    RENDER_PCF = 1u << 27,
    RENDER_DEBUG_WINDOWS = 1u << 28,
};

inline constexpr uint32_t kDefaultRenderFlags = RENDER_SCREEN_STENCIL;

inline uint32_t RenderFlags = kDefaultRenderFlags;
// Samples of the multisampled screen record; nothing sets it, so that record is never built.
inline int32_t MultisampleCount = 0;

// The six planes (right, left, bottom, top, far, near) of the last view the bodies were drawn
// with; the bodies' visibility test reads them. All zero until then, which lets every sphere in.
inline Vector4 ViewFrustum[6] = {Vector4(0.0f), Vector4(0.0f), Vector4(0.0f),
                                 Vector4(0.0f), Vector4(0.0f), Vector4(0.0f)};

// As glGetString returned them (null before the engine exists).
inline const char* GLVendor = nullptr;
inline const char* GLRenderer = nullptr;
inline const char* GLVersion = nullptr;
inline const char* GLExtensions = nullptr;
inline const char* GLSLVersion = nullptr;

}  // namespace Hollo3D
