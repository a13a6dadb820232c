#pragma once
// One OpenGL ES 2 texture: decoded pixels, converted on request into another pixel format and
// uploaded as one or more mipmap levels (raw or compressed), with what drawing needs: the GL name,
// the size, the content size, whether the alpha is premultiplied and the program to draw it with.
// Also the engine-wide pixel formats and their table. Main (GL) thread only.

#include "engine/base/Ref.h"
#include "engine/base/Size.h"
#include "platform/gl/GLFunctions.h"

#include <cstdint>
#include <map>
#include <string>

namespace lumo2d {

class GLProgram;
class Image;
struct FontDefinition;

// One mipmap level: its bytes (not owned) and, for compressed levels, their length.
struct MipmapInfo {
    unsigned char* address = nullptr;
    int len = 0;
};

class Texture2D : public Ref {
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
        DEFAULT = AUTO,
    };

    struct PixelFormatInfo {
        GLenum internalFormat;
        GLenum format;
        GLenum type;
        int bpp;
        bool compressed;
        bool alpha;
    };
    using PixelFormatInfoMap = std::map<PixelFormat, const PixelFormatInfo>;

    // The thirteen formats GL can take; S3TC and ATITC have no row.
    static const PixelFormatInfoMap& getPixelFormatInfoMap();
    // 0 and false for a format without a row.
    static int getBitsPerPixelForFormat(PixelFormat format);
    static bool isCompressedFormat(PixelFormat format);

    static void setDefaultAlphaPixelFormat(PixelFormat format) { s_defaultAlphaPixelFormat = format; }
    static PixelFormat getDefaultAlphaPixelFormat() { return s_defaultAlphaPixelFormat; }
    static void setPVRImagesHavePremultipliedAlpha(bool haveAlphaPremultiplied) {
        s_PVRHaveAlphaPremultiplied = haveAlphaPremultiplied;
    }
    static bool getPVRImagesHavePremultipliedAlpha() { return s_PVRHaveAlphaPremultiplied; }

    // Returns the format the output really has: the input itself (same buffer and length) when the
    // wanted format is the origin, AUTO, or a target the origin cannot be converted to; otherwise a
    // malloc'd buffer the caller frees.
    static PixelFormat convertDataToFormat(const unsigned char* data, size_t dataLen, PixelFormat originFormat,
                                           PixelFormat format, unsigned char** outData, size_t* outDataLen);

    Texture2D();
    ~Texture2D() override;

    // Each replaces any earlier GL texture.
    bool initWithMipmaps(MipmapInfo* mipmaps, int mipmapsNum, PixelFormat pixelFormat, int pixelsWide, int pixelsHigh);
    bool initWithData(const void* data, size_t dataLen, PixelFormat pixelFormat, int pixelsWide, int pixelsHigh,
                      const Size& contentSize);
    bool initWithImage(Image* image);
    bool initWithImage(Image* image, PixelFormat format);
    bool updateWithData(const void* data, int offsetX, int offsetY, int width, int height);
    // The text drawn by the device in RGBA8888, converted to the default alpha format when that is
    // neither AUTO nor RGBA8888. False for a null or empty text or a vertical alignment outside
    // top, centre and bottom.
    bool initWithString(const char* text, const FontDefinition& textDefinition);

    void setAliasTexParameters();
    void setAntiAliasTexParameters();

    PixelFormat getPixelFormat() const { return m_pixelFormat; }
    int getPixelsWide() const { return m_pixelsWide; }
    int getPixelsHigh() const { return m_pixelsHigh; }
    GLuint getName() const { return m_name; }
    float getMaxS() const { return m_maxS; }
    float getMaxT() const { return m_maxT; }
    bool hasPremultipliedAlpha() const { return m_hasPremultipliedAlpha; }
    bool hasMipmaps() const { return m_hasMipmaps; }
    // Linear filtering (else nearest).
    bool isAntialiased() const { return m_antialiasEnabled; }
    // Grows each time the pixels or the sampling parameters change.
    uint32_t getContentVersion() const { return m_contentVersion; }
    const Size& getContentSizeInPixels() const { return m_contentSize; }
    // In points: the pixel size over the director's content scale factor.
    Size getContentSize() const;
    GLProgram* getGLProgram() const { return m_shaderProgram; }
    void setGLProgram(GLProgram* program);
    int getBitsPerPixelForFormat() const { return getBitsPerPixelForFormat(m_pixelFormat); }

    virtual std::string getDescription() const;

private:
    static inline PixelFormat s_defaultAlphaPixelFormat = PixelFormat::AUTO;
    static inline bool s_PVRHaveAlphaPremultiplied = false;

    void setTexParameters(GLenum minFilter, GLenum magFilter);

    PixelFormat m_pixelFormat = PixelFormat::AUTO;
    int m_pixelsWide = 0;
    int m_pixelsHigh = 0;
    GLuint m_name = 0;
    float m_maxS = 0.0f;
    float m_maxT = 0.0f;
    Size m_contentSize;
    bool m_hasPremultipliedAlpha = false;
    bool m_hasMipmaps = false;
    GLProgram* m_shaderProgram = nullptr;  // retained
    bool m_antialiasEnabled = true;
    uint32_t m_contentVersion = 0;
};

}  // namespace lumo2d
