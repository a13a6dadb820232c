#pragma once
// Texture settings that apply to every texture made from now on. Textures themselves come later:
// this one only has a GL name.

#include "platform/gl/GLFunctions.h"

namespace lumo2d {

class Texture2D {
public:
    enum class PixelFormat : int {
        NONE = -1,
        AUTO = 0,
        BGRA8888 = 1,
        RGBA8888 = 2,
        RGB888 = 3,
        RGB565 = 4,
        A8 = 5,
        I8 = 6,
        AI88 = 7,
        RGBA4444 = 8,
        RGB5A1 = 9,
        PVRTC4 = 10,
        PVRTC4A = 11,
        PVRTC2 = 12,
        PVRTC2A = 13,
        S3TC_DXT1 = 15,
        S3TC_DXT3 = 16,
        S3TC_DXT5 = 17,
        ATC_RGB = 18,
        ATC_EXPLICIT_ALPHA = 19,
        ATC_INTERPOLATED_ALPHA = 20,
    };

    static void setDefaultAlphaPixelFormat(PixelFormat format) { s_defaultAlphaPixelFormat = format; }
    static PixelFormat getDefaultAlphaPixelFormat() { return s_defaultAlphaPixelFormat; }
    static void setPVRImagesHavePremultipliedAlpha(bool haveAlphaPremultiplied) {
        s_PVRHaveAlphaPremultiplied = haveAlphaPremultiplied;
    }
    static bool getPVRImagesHavePremultipliedAlpha() { return s_PVRHaveAlphaPremultiplied; }

    explicit Texture2D(GLuint name = 0) : m_name(name) {}
    GLuint getName() const { return m_name; }

private:
    static inline PixelFormat s_defaultAlphaPixelFormat = PixelFormat::AUTO;
    static inline bool s_PVRHaveAlphaPremultiplied = false;
    GLuint m_name;
};

}  // namespace lumo2d
