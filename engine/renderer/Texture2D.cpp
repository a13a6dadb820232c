/*
 * Takes pixels from an image, a drawn text or a plain buffer to a GL texture along one path.
 * initWithImage and initWithString settle the pixel format, converting the bytes where needed, and
 * hand them to initWithData, which wraps them as a single level for initWithMipmaps; images with
 * several levels go there directly. initWithMipmaps is where the GL texture is created and where
 * the size, format and alpha fields are reset, so a caller that knows more about the alpha has to
 * set it afterwards. The antialias flag outlives a new upload and decides its filters.
 */
#include "engine/renderer/Texture2D.h"

#include "engine/2d/FontDefinition.h"
#include "engine/base/Configuration.h"
#include "engine/base/Director.h"
#include "engine/base/StringUtils.h"
#include "engine/platform/Device.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLProgramCache.h"
#include "engine/renderer/GLStateCache.h"
#include "engine/renderer/Image.h"

#include <cstdlib>

namespace lumo2d {

namespace {

constexpr GLenum kBGRA = 0x80E1;
// Fills the format and type columns of the compressed rows, because glCompressedTexImage2D takes
// only the internal format.
constexpr GLenum kNoGLFormat = static_cast<GLenum>(-1);

}  // namespace

// Columns: internal format, format, type, bits per pixel, compressed, has alpha. A format without
// a row here is refused by initWithMipmaps, so a new format needs its row before it can be
// uploaded.
const Texture2D::PixelFormatInfoMap& Texture2D::getPixelFormatInfoMap() {
    // Function-local: other static initialisers read it.
    static const PixelFormatInfoMap table = {
        {PixelFormat::BGRA8888, {kBGRA, kBGRA, GL_UNSIGNED_BYTE, 32, false, true}},
        {PixelFormat::RGBA8888, {GL_RGBA, GL_RGBA, GL_UNSIGNED_BYTE, 32, false, true}},
        {PixelFormat::RGBA4444, {GL_RGBA, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4, 16, false, true}},
        {PixelFormat::RGB5A1, {GL_RGBA, GL_RGBA, GL_UNSIGNED_SHORT_5_5_5_1, 16, false, true}},
        {PixelFormat::RGB565, {GL_RGB, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, 16, false, false}},
        {PixelFormat::RGB888, {GL_RGB, GL_RGB, GL_UNSIGNED_BYTE, 24, false, false}},
        {PixelFormat::A8, {GL_ALPHA, GL_ALPHA, GL_UNSIGNED_BYTE, 8, false, false}},
        {PixelFormat::I8, {GL_LUMINANCE, GL_LUMINANCE, GL_UNSIGNED_BYTE, 8, false, false}},
        {PixelFormat::AI88, {GL_LUMINANCE_ALPHA, GL_LUMINANCE_ALPHA, GL_UNSIGNED_BYTE, 16, false, true}},
        {PixelFormat::PVRTC2, {GL_COMPRESSED_RGB_PVRTC_2BPPV1_IMG, kNoGLFormat, kNoGLFormat, 2, true, false}},
        {PixelFormat::PVRTC2A, {GL_COMPRESSED_RGBA_PVRTC_2BPPV1_IMG, kNoGLFormat, kNoGLFormat, 2, true, true}},
        {PixelFormat::PVRTC4, {GL_COMPRESSED_RGB_PVRTC_4BPPV1_IMG, kNoGLFormat, kNoGLFormat, 4, true, false}},
        {PixelFormat::PVRTC4A, {GL_COMPRESSED_RGBA_PVRTC_4BPPV1_IMG, kNoGLFormat, kNoGLFormat, 4, true, true}},
    };
    return table;
}

int Texture2D::getBitsPerPixelForFormat(PixelFormat format) {
    const auto& table = getPixelFormatInfoMap();
    auto row = table.find(format);
    return row != table.end() ? row->second.bpp : 0;
}

bool Texture2D::isCompressedFormat(PixelFormat format) {
    const auto& table = getPixelFormatInfoMap();
    auto row = table.find(format);
    return row != table.end() && row->second.compressed;
}

Texture2D::Texture2D() = default;

// m_name is still 0 when no init got as far as creating a texture, and then there is nothing to
// delete in GL.
Texture2D::~Texture2D() {
    if (m_shaderProgram != nullptr) {
        m_shaderProgram->release();
    }
    if (m_name != 0) {
        GL::deleteTexture(m_name);
    }
}

// With a scale factor of 2, a texture 200 pixels wide is 100 points wide.
Size Texture2D::getContentSize() const {
    const float scale = Director::getInstance()->getContentScaleFactor();
    return Size(m_contentSize.width / scale, m_contentSize.height / scale);
}

// The new program is retained before the old one is released. Setting the program already held
// would otherwise drop its last reference and keep a dead pointer. Null just lets go of the
// current program.
void Texture2D::setGLProgram(GLProgram* program) {
    if (program != nullptr) {
        program->retain();
    }
    if (m_shaderProgram != nullptr) {
        m_shaderProgram->release();
    }
    m_shaderProgram = program;
}

std::string Texture2D::getDescription() const {
    // The casts to long match the %ld in the format string.
    return formatString("<Texture2D | Name = %u | Dimensions = %ld x %ld | Coordinates = (%.2f, %.2f)>", m_name,
                        static_cast<long>(m_pixelsWide), static_cast<long>(m_pixelsHigh), m_maxS, m_maxT);
}

// The Size argument is ignored: the content size is taken from pixelsWide and pixelsHigh. The
// const_cast only fits the pointer into MipmapInfo, as the upload reads the bytes and does not
// write them. The length matters for compressed data alone, since raw uploads go by width, height
// and format.
bool Texture2D::initWithData(const void* data, size_t dataLen, PixelFormat pixelFormat, int pixelsWide, int pixelsHigh,
                             const Size&) {
    MipmapInfo mipmap;
    mipmap.address = static_cast<unsigned char*>(const_cast<void*>(data));
    mipmap.len = static_cast<int>(dataLen);
    return initWithMipmaps(&mipmap, 1, pixelFormat, pixelsWide, pixelsHigh);
}

// Level 0 has the size given, and each later level is half the one before. The checks at the top
// return false before anything is touched, so after such a refusal the earlier texture is still in
// place.
bool Texture2D::initWithMipmaps(MipmapInfo* mipmaps, int mipmapsNum, PixelFormat pixelFormat, int pixelsWide,
                                int pixelsHigh) {
    if (mipmapsNum <= 0) {
        return false;
    }
    const auto& table = getPixelFormatInfoMap();
    auto row = table.find(pixelFormat);
    if (row == table.end()) {
        return false;
    }
    const PixelFormatInfo& info = row->second;
    Configuration* conf = Configuration::getInstance();
    if (info.compressed && !conf->supportsPVRTC() && !conf->supportsETC() && !conf->supportsS3TC() &&
        !conf->supportsATITC()) {
        return false;
    }

    const plat::gl::GLFunctions& gl = plat::gl::api();
    // GL takes each row to start at a multiple of the unpack alignment, so the largest alignment
    // that divides the row length reads tightly packed rows without a gap. RGB888 rows 8 pixels
    // wide have 24 bytes and get 8, width 4 gives 12 bytes and 4, width 6 gives 18 and 2, width 5
    // gives 15 and 1.
    if (mipmapsNum == 1 && !info.compressed) {
        const int bytesPerRow = pixelsWide * info.bpp / 8;
        GLint alignment = 1;
        if (bytesPerRow % 8 == 0) {
            alignment = 8;
        } else if (bytesPerRow % 4 == 0) {
            alignment = 4;
        } else if (bytesPerRow % 2 == 0) {
            alignment = 2;
        }
        gl.glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
    } else {
        // The rows shrink from level to level, so one alignment for the whole chain has to be 1.
        gl.glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    }

    // From here on the earlier texture is gone, and a failed upload below does not bring it back.
    if (m_name != 0) {
        GL::deleteTexture(m_name);
        m_name = 0;
    }
    ++m_contentVersion;
    gl.glGenTextures(1, &m_name);
    GL::bindTexture2D(m_name);
    const bool mipmapped = mipmapsNum != 1;
    // A min filter that uses mipmaps on a texture with a single level would leave it incomplete in
    // GL, and it would sample as black. The choice therefore follows the number of levels as well
    // as the antialias flag.
    const GLenum minFilter = m_antialiasEnabled ? (mipmapped ? GL_LINEAR_MIPMAP_NEAREST : GL_LINEAR)
                                                : (mipmapped ? GL_NEAREST_MIPMAP_NEAREST : GL_NEAREST);
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(minFilter));
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, m_antialiasEnabled ? GL_LINEAR : GL_NEAREST);
    // OpenGL ES 2 samples textures whose sides are not powers of two only when both wrap modes
    // clamp to the edge.
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);

    // An error left by an earlier call must not fail the first level, nor hide a real one.
    plat::gl::drainErrors();
    int width = pixelsWide;
    int height = pixelsHigh;
    for (int i = 0; i < mipmapsNum; ++i) {
        const unsigned char* data = mipmaps[i].address;
        if (info.compressed) {
            gl.glCompressedTexImage2D(GL_TEXTURE_2D, i, info.internalFormat, width, height, 0, mipmaps[i].len, data);
        } else {
            gl.glTexImage2D(GL_TEXTURE_2D, i, static_cast<GLint>(info.internalFormat), width, height, 0, info.format,
                            info.type, data);
        }
        // Checked after each level, so the first one GL rejects ends the upload. The fields below
        // are then left as they were.
        if (gl.glGetError() != GL_NO_ERROR) {
            return false;
        }
        // Neither side drops below 1: 8 x 2 is followed by 4 x 1, 2 x 1 and 1 x 1.
        width = std::max(width >> 1, 1);
        height = std::max(height >> 1, 1);
    }

    // Reached only when all levels were accepted. The coordinates end at 1 because the pixels fill
    // the whole texture, and the alpha counts as not premultiplied until the caller says
    // otherwise.
    m_contentSize = Size(static_cast<float>(pixelsWide), static_cast<float>(pixelsHigh));
    m_pixelsWide = pixelsWide;
    m_pixelsHigh = pixelsHigh;
    m_pixelFormat = pixelFormat;
    m_maxS = 1.0f;
    m_maxT = 1.0f;
    m_hasPremultipliedAlpha = false;
    m_hasMipmaps = mipmapsNum > 1;
    // This replaces a program set earlier with setGLProgram, so a custom one has to be set after
    // the upload.
    setGLProgram(GLProgramCache::getInstance()->getGLProgram(GLProgram::SHADER_NAME_POSITION_TEXTURE));
    return true;
}

// Overwrites a rectangle of level 0 and leaves size, format and filters alone. The data has to be
// in the texture's own pixel format, as nothing is converted here.
bool Texture2D::updateWithData(const void* data, int offsetX, int offsetY, int width, int height) {
    if (m_name == 0) {
        return false;
    }
    const auto& table = getPixelFormatInfoMap();
    auto row = table.find(m_pixelFormat);
    if (row == table.end()) {
        return false;
    }
    ++m_contentVersion;
    GL::bindTexture2D(m_name);
    plat::gl::api().glTexSubImage2D(GL_TEXTURE_2D, 0, offsetX, offsetY, width, height, row->second.format,
                                    row->second.type, data);
    return true;
}

bool Texture2D::initWithImage(Image* image) {
    return initWithImage(image, s_defaultAlphaPixelFormat);
}

// The wanted format applies only to raw images with one level. Compressed or mipmapped ones are
// uploaded in the format they are stored in.
bool Texture2D::initWithImage(Image* image, PixelFormat format) {
    if (image == nullptr) {
        return false;
    }
    const int maxTextureSize = Configuration::getInstance()->getMaxTextureSize();
    if (image->getWidth() > maxTextureSize || image->getHeight() > maxTextureSize) {
        return false;
    }
    const PixelFormat renderFormat = image->getRenderFormat();
    // NONE and AUTO both mean keeping the image's own format, which makes the conversion below a
    // pass-through.
    if (format == PixelFormat::NONE || format == PixelFormat::AUTO) {
        format = renderFormat;
    }
    const Size size(static_cast<float>(image->getWidth()), static_cast<float>(image->getHeight()));
    unsigned char* data = image->getData();
    const auto dataLen = static_cast<size_t>(image->getDataLen());

    if (image->getNumberOfMipmaps() > 1) {
        return initWithMipmaps(image->getMipmaps(), image->getNumberOfMipmaps(), renderFormat, image->getWidth(),
                               image->getHeight());
    }
    if (image->isCompressed()) {
        return initWithData(data, dataLen, renderFormat, image->getWidth(), image->getHeight(), size);
    }

    unsigned char* converted = nullptr;
    size_t convertedLen = 0;
    const PixelFormat uploadFormat =
        convertDataToFormat(data, dataLen, renderFormat, format, &converted, &convertedLen);
    const bool uploaded =
        initWithData(converted, convertedLen, uploadFormat, image->getWidth(), image->getHeight(), size);
    // Without a conversion the result is the image's own buffer, which must not be freed here.
    if (converted != data) {
        std::free(converted);
    }
    // Set after the upload, because initWithMipmaps clears the flag. When the image cannot tell,
    // the engine-wide PVR setting decides for PVR files, and other files count as not
    // premultiplied.
    if (image->isPremultipliedAlphaKnown()) {
        m_hasPremultipliedAlpha = image->hasPremultipliedAlpha();
    } else {
        m_hasPremultipliedAlpha = image->getFileType() == Image::Format::PVR && s_PVRHaveAlphaPremultiplied;
    }
    return uploaded;
}

bool Texture2D::initWithString(const char* text, const FontDefinition& textDefinition) {
    if (text == nullptr || text[0] == '\0') {
        return false;
    }
    // Vertical in the high nibble (1 top, 3 centre, 2 bottom), horizontal in the low one (1 left,
    // 3 centre, 2 right).
    static const uint8_t kVertical[] = {0x10, 0x30, 0x20};
    const int vertical = static_cast<int>(textDefinition._vertAlignment);
    // Keeps the index inside the three entries of kVertical.
    if (vertical < 0 || vertical > 2) {
        return false;
    }
    uint8_t horizontal = 0x3;
    if (textDefinition._alignment == TextHAlignment::LEFT) {
        horizontal = 0x1;
    } else if (textDefinition._alignment == TextHAlignment::RIGHT) {
        horizontal = 0x2;
    }
    // Vertical alignment 1 with RIGHT gives 0x30 | 0x2 = 0x32.
    const auto align = static_cast<Device::TextAlign>(kVertical[vertical] | horizontal);

    const float scale = Director::getInstance()->getContentScaleFactor();
    // The device draws in pixels, so a copy of the definition is scaled and the caller's stays in
    // points. The font size is cut to a whole number: 13 at a scale of 1.5 becomes 19. The shadow
    // is switched off in the copy.
    FontDefinition scaled = textDefinition;
    scaled._fontSize = static_cast<int>(static_cast<float>(scaled._fontSize) * scale);
    scaled._dimensions.width *= scale;
    scaled._dimensions.height *= scale;
    scaled._stroke._strokeSize *= scale;
    scaled._shadow._shadowEnabled = false;

    int width = 0;
    int height = 0;
    bool premultiplied = false;
    Data data = Device::getTextureDataForText(text, scaled, align, width, height, premultiplied);
    if (data.isNull()) {
        return false;
    }
    // Four bytes per RGBA8888 pixel, so 100 x 20 needs 8000. The factors are widened before
    // multiplying, and a shorter buffer is refused because the upload would read past its end.
    const auto length = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
    if (length > static_cast<size_t>(data.getSize())) {
        return false;
    }
    PixelFormat format = PixelFormat::RGBA8888;
    unsigned char* pixels = data.getBytes();
    size_t pixelsLen = length;
    if (s_defaultAlphaPixelFormat != PixelFormat::AUTO && s_defaultAlphaPixelFormat != PixelFormat::RGBA8888) {
        format = convertDataToFormat(data.getBytes(), length, PixelFormat::RGBA8888, s_defaultAlphaPixelFormat, &pixels,
                                     &pixelsLen);
    }
    const bool uploaded = initWithData(pixels, pixelsLen, format, width, height,
                                       Size(static_cast<float>(width), static_cast<float>(height)));
    // The device's bytes belong to data; only a converted copy is freed here.
    if (pixels != data.getBytes()) {
        std::free(pixels);
    }
    m_hasPremultipliedAlpha = premultiplied;
    return uploaded;
}

// The parameters belong to the bound texture, so the bind has to come first. The version grows
// because the same pixels now sample differently.
void Texture2D::setTexParameters(GLenum minFilter, GLenum magFilter) {
    ++m_contentVersion;
    GL::bindTexture2D(m_name);
    plat::gl::api().glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(minFilter));
    plat::gl::api().glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, static_cast<GLint>(magFilter));
}

// Returns early when nothing changes, which saves the GL calls and leaves the content version
// alone. Without a GL texture only the flag is kept, and the next initWithMipmaps picks its
// filters from it.
void Texture2D::setAliasTexParameters() {
    if (!m_antialiasEnabled) {
        return;
    }
    m_antialiasEnabled = false;
    if (m_name != 0) {
        setTexParameters(m_hasMipmaps ? GL_NEAREST_MIPMAP_NEAREST : GL_NEAREST, GL_NEAREST);
    }
}

void Texture2D::setAntiAliasTexParameters() {
    if (m_antialiasEnabled) {
        return;
    }
    m_antialiasEnabled = true;
    if (m_name != 0) {
        // The min filter keeps its mipmap variant when there are levels; plain GL_LINEAR would
        // sample level 0 alone.
        setTexParameters(m_hasMipmaps ? GL_LINEAR_MIPMAP_NEAREST : GL_LINEAR, GL_LINEAR);
    }
}

}  // namespace lumo2d
