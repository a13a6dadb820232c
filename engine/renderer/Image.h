#pragma once
// A decoded image as textures take it: pixels in one pixel format (or compressed mipmap levels one
// after another), the size, and whether the alpha is premultiplied. Decoders fill it; nothing here
// touches GL.

#include "engine/base/Ref.h"
#include "engine/renderer/Texture2D.h"

#include <cstdint>
#include <string>

namespace lumo2d {

struct TGAImage;

class Image : public Ref {
public:
    enum class Format : int {
        JPG = 0,
        PNG = 1,
        TIFF = 2,
        WEBP = 3,
        PVR = 4,
        ETC = 5,
        S3TC = 6,
        ATITC = 7,
        TGA = 8,
        UNKNOWN = 10,
    };

    static constexpr int MIPMAP_MAX = 16;

    Image();
    ~Image() override;

    // Reads the file at the full path of `path` and decodes it.
    bool initWithImageFile(const std::string& path);
    // The same for a full path, read directly: safe on the texture cache's loader thread.
    bool initWithImageFileThreadSafe(const std::string& fullPath);
    // Unwraps LMZ or gzip, recognises the format by its bytes and decodes it; unknown bytes are
    // tried as TGA.
    bool initWithImageData(const unsigned char* data, int64_t dataLen);
    static Format detectFormat(const unsigned char* data, int64_t dataLen);
    static bool isTiff(const unsigned char* data, int64_t dataLen);
    static bool isWebp(const unsigned char* data, int64_t dataLen);

    bool initWithPngData(const unsigned char* data, int64_t dataLen);
    bool initWithJpgData(const unsigned char* data, int64_t dataLen);
    bool initWithTiffData(const unsigned char* data, int64_t dataLen);
    bool initWithWebpData(const unsigned char* data, int64_t dataLen);
    // Takes the loader's pixel buffer when it accepts the record, frees it otherwise.
    bool initWithTGAData(TGAImage* tgaData);
    bool initWithPVRData(const unsigned char* data, int64_t dataLen);
    bool initWithPVRv2Data(const unsigned char* data, int64_t dataLen);
    bool initWithPVRv3Data(const unsigned char* data, int64_t dataLen);
    bool initWithETCData(const unsigned char* data, int64_t dataLen);
    bool initWithS3TCData(const unsigned char* data, int64_t dataLen);
    bool initWithATITCData(const unsigned char* data, int64_t dataLen);

    // RGBA8888 pixels, width x height x 4 bytes copied from `data`; false for a zero side. The
    // length and bits per component are not used.
    bool initWithRawData(const unsigned char* data, int64_t dataLen, int width, int height, int bitsPerComponent,
                         bool preMulti = false);
    // Multiplies the colour channels of RGBA8888 pixels by their alpha, in place.
    void premultipliedAlpha();

    unsigned char* getData() const { return m_data; }
    int64_t getDataLen() const { return m_dataLen; }
    Format getFileType() const { return m_fileType; }
    Texture2D::PixelFormat getRenderFormat() const { return m_renderFormat; }
    int getWidth() const { return m_width; }
    int getHeight() const { return m_height; }
    int getNumberOfMipmaps() const { return m_numberOfMipmaps; }
    MipmapInfo* getMipmaps() { return m_mipmaps; }
    bool hasPremultipliedAlpha() const { return m_hasPremultipliedAlpha; }
    bool isPremultipliedAlphaKnown() const { return m_premultipliedAlphaKnown; }
    const std::string& getFilePath() const { return m_filePath; }
    int getBitPerPixel() const { return Texture2D::getBitsPerPixelForFormat(m_renderFormat); }
    bool hasAlpha() const;
    bool isCompressed() const { return Texture2D::isCompressedFormat(m_renderFormat); }

    // For decoders (and tests standing in for them). The image takes a malloc'd buffer.
    void setData(unsigned char* data, int64_t dataLen);
    void setSize(int width, int height) { m_width = width, m_height = height; }
    void setFileType(Format fileType) { m_fileType = fileType; }
    void setRenderFormat(Texture2D::PixelFormat format) { m_renderFormat = format; }
    // Levels pointing into the data; at most MIPMAP_MAX are kept.
    void setMipmaps(const MipmapInfo* mipmaps, int count);
    void setPremultipliedAlphaKnown(bool known) { m_premultipliedAlphaKnown = known; }

private:
    bool decodeWithFormat(const unsigned char* data, int64_t dataLen);
    // Copies `length` bytes into a new data buffer; false when the allocation fails.
    bool copyData(const unsigned char* data, int64_t length);
    // PVR levels over `pixelBytes` of `available` bytes; level 0 must be whole, the others are cut.
    bool initWithPVRLevels(const unsigned char* pixels, int64_t available, int64_t pixelBytes, int wanted,
                           Texture2D::PixelFormat format, uint32_t width, uint32_t height);

    unsigned char* m_data = nullptr;  // malloc'd, owned
    int64_t m_dataLen = 0;
    int m_width = 0;
    int m_height = 0;
    Format m_fileType = Format::UNKNOWN;
    Texture2D::PixelFormat m_renderFormat = Texture2D::PixelFormat::NONE;
    bool m_hasPremultipliedAlpha = false;
    MipmapInfo m_mipmaps[MIPMAP_MAX];
    int m_numberOfMipmaps = 0;
    bool m_premultipliedAlphaKnown = true;
    std::string m_filePath;
};

}  // namespace lumo2d
