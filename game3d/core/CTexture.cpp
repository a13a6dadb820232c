/*
 * Builds GL textures from image files, CPU buffers or nothing but a size. LoadFile reads the whole
 * file and hands it to one reader by extension. The PNG and decoded-image readers fill a
 * TextureDescription and pass it to CreateFromDescription, as do the white texture and the render
 * targets; PVR data instead goes through its own loader, which makes the GL name itself.
 * CreateFromDescription leaves its texture bound, and CreateDepthTarget relies on that. Everything
 * here calls the GL, so a current context is needed.
 */
#include "game3d/core/CTexture.h"

#include "engine/renderer/ImageLimits.h"
#include "engine/renderer/PVRFormat.h"
#include "game3d/core/CAppEngine.h"
#include "game3d/core/Check.h"
#include "game3d/core/IResourceManager.h"
#include "game3d/core/ImageBuffer.h"
#include "game3d/core/PVRTextureLoader.h"
#include "game3d/core/TextureDescription.h"
#include "game3d/io/CDirectory.h"
#include "game3d/io/CIOmemory.h"
#include "game3d/io/CPackTar.h"
#include "game3d/render/IRenderEngine.h"
#include "platform/gl/GLFunctions.h"

#include <png.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace Hollo3D {
namespace {

bool isPowerOfTwo(int32_t side) {
    // A power of two has a single bit set, so clearing the lowest one leaves 0: 64 & 63 is 0, but
    // 96 & 95 is 64. The first test keeps 0 out, which would otherwise pass.
    return side > 0 && (side & (side - 1)) == 0;
}

// Bytes of one PVRTC level of a description, as a PVR file stores it.
size_t pvrtcLevelSize(uint32_t format, int32_t width, int32_t height) {
    // Alpha does not change the size of a PVRTC level, so only the bits per pixel pick the format.
    const bool twoBits =
        format == TextureDescription::FORMAT_PVRTC_RGB_2BPP || format == TextureDescription::FORMAT_PVRTC_RGBA_2BPP;
    using PF = lumo2d::Texture2D::PixelFormat;
    return static_cast<size_t>(lumo2d::pvrLevelSize(twoBits ? PF::PVRTC2 : PF::PVRTC4, width, height));
}

}  // namespace

CTexture::~CTexture() {
    if (m_nTexture != 0) {
        plat::gl::api().glDeleteTextures(1, &m_nTexture);
        m_nTexture = 0;
    }
}

int CTexture::GetMaxSize() {
    GLint max = 0;
    plat::gl::api().glGetIntegerv(GL_MAX_TEXTURE_SIZE, &max);
    const auto limit = static_cast<int>(lumo2d::kMaxImageSide);
    // max stays 0 if the query writes nothing, for instance without a usable context; the
    // decoders' limit then stands alone.
    return max > 0 ? std::min(max, limit) : limit;
}

CTexture* CTexture::LoadFile(const char* name, bool clamp, bool mipmap) {
    const char* dot = CDirectory::GetExtension(name);
    if (dot == nullptr) {
        return nullptr;
    }
    std::string extension(dot);
    CDirectory::ToLower(extension);
    CIOmemory file;
    // An empty file counts as a failure too, so the readers below get at least one byte.
    if (file.LoadFile(name, LoaderPack()) <= 0) {
        if (CAppEngine::m_pResource != nullptr) {
            CAppEngine::m_pResource->Log("Texture::LoadFile [%s] fail!", name);
        }
        return nullptr;
    }
    // The extension keeps its dot and is lower case by now. The mipmap wish is not passed on,
    // because a PVR file brings its own levels.
    if (extension == ".pvr") {
        return LoadPVR(file, clamp);
    }
    if (extension == ".png") {
        return LoadPNG(file, clamp, mipmap);
    }
    if (extension == ".jpg" || extension == ".bmp") {
        return LoadDecoded(file, clamp, mipmap);
    }
    return nullptr;
}

CTexture* CTexture::LoadPVR(CIOmemory& file, bool clamp) {
    uint32_t name = 0;
    PVRTextureHeader header;
    if (!PVRTTextureLoadFromPointer(file.GetBuffer(), static_cast<size_t>(file.FileSize()), &name, &header)) {
        return nullptr;
    }
    const plat::gl::GLFunctions& gl = plat::gl::api();
    auto* texture = new CTexture();
    // From here the object owns the name the loader made, and its destructor deletes it.
    texture->m_nTexture = name;
    GLenum wrap = clamp ? GL_CLAMP_TO_EDGE : GL_REPEAT;
    GLenum target = GL_TEXTURE_2D;
    texture->m_bAlpha = header.m_bAlpha ? 1 : 0;
    // A cube map is clamped whatever the caller asked, since repeating would blend in texels from
    // the opposite edge at the face borders.
    if (header.m_nFaces >= 2) {
        texture->m_bCubeMap = 1;
        target = GL_TEXTURE_CUBE_MAP;
        wrap = GL_CLAMP_TO_EDGE;
    }
    // These calls act on whatever is bound to the target, so the loader has to leave its new
    // texture bound.
    gl.glTexParameteri(target, GL_TEXTURE_WRAP_S, static_cast<GLint>(wrap));
    gl.glTexParameteri(target, GL_TEXTURE_WRAP_T, static_cast<GLint>(wrap));
    if (header.m_nMipLevels > 1 && s_fMaxAnisotropy > 1.0f) {
        gl.glTexParameterf(target, GL_TEXTURE_MAX_ANISOTROPY_EXT, s_fMaxAnisotropy);
    }
    texture->m_nWidth = header.m_nWidth;
    texture->m_nHeight = header.m_nHeight;
    texture->m_bFlip = 1;
    return texture;
}

CTexture* CTexture::LoadPNG(CIOmemory& file, bool clamp, bool mipmap) {
    png_image image;
    // libpng's simplified API wants the struct zeroed and its version set before the first call.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_memory(&image, file.GetBuffer(), static_cast<size_t>(file.FileSize())) == 0) {
        return nullptr;
    }
    const int max = GetMaxSize();
    // Read before image.format is overwritten with the requested output format below.
    const bool alpha = (image.format & PNG_FORMAT_FLAG_ALPHA) != 0;
    TextureDescription description;
    // Whatever the file holds (16-bit, palette, grey), libpng delivers 8-bit RGB or RGBA.
    image.format = alpha ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
    const bool fits = image.width >= 1 && image.height >= 1 && image.width <= static_cast<png_uint_32>(max) &&
                      image.height <= static_cast<png_uint_32>(max);
    // The order matters: the size test stops an oversized image before Create allocates for it,
    // and the pixels are decoded only into a buffer that exists. A row stride of 0 means tightly
    // packed rows. A failure at any of the three steps frees libpng's state and gives null.
    if (!fits || !description.Create(static_cast<int>(image.width), static_cast<int>(image.height), alpha ? 4 : 3) ||
        png_image_finish_read(&image, nullptr, description.m_pPixels, 0, nullptr) == 0) {
        png_image_free(&image);
        return nullptr;
    }
    png_image_free(&image);
    if (s_bPremultiplyPNG && alpha) {
        PremultiplyAlpha(description);
    }
    auto* texture = new CTexture();
    texture->CreateFromDescription(description, mipmap, clamp);
    return texture;
}

CTexture* CTexture::LoadDecoded(CIOmemory& file, bool clamp, bool mipmap) {
    IResourceManager* resource = CAppEngine::m_pResource;
    if (resource == nullptr) {
        return nullptr;
    }
    TextureDescription description;
    if (!resource->DecodeImage(file.GetBuffer(), file.FileSize(), &description)) {
        return nullptr;
    }
    CTexture* texture = nullptr;
    const int max = GetMaxSize();
    // The size is known only after decoding here, so the limit is checked on the finished buffer.
    if (description.m_pPixels != nullptr && description.m_nWidth >= 1 && description.m_nHeight >= 1 &&
        description.m_nWidth <= max && description.m_nHeight <= max) {
        texture = new CTexture();
        texture->CreateFromDescription(description, mipmap, clamp);
    }
    // Comes after the upload, which still reads the decoded pixels, and runs for a rejected size
    // as well.
    resource->FreeImageData();
    return texture;
}

void CTexture::CreateFromDescription(const TextureDescription& description, bool mipmap, bool clamp) {
    const plat::gl::GLFunctions& gl = plat::gl::api();
    const int32_t width = description.m_nWidth;
    const int32_t height = description.m_nHeight;
    // OpenGL ES 2.0 guarantees neither repeat wrapping nor mipmaps for other sizes; such a texture
    // would be incomplete and sample as black. A 256 x 100 image is therefore clamped and gets one
    // level, whatever was asked.
    const bool powerOfTwo = isPowerOfTwo(width) && isPowerOfTwo(height);
    const bool mipmaps = powerOfTwo && mipmap;
    // Rows are packed without padding. An RGB row 5 pixels wide has 15 bytes, and the default
    // alignment of 4 would step 16 and skew the image.
    gl.glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    m_nWidth = static_cast<uint32_t>(std::max(0, width));
    m_nHeight = static_cast<uint32_t>(std::max(0, height));
    // Lets the same object be filled again without leaking its earlier GL name.
    if (m_nTexture != 0) {
        gl.glDeleteTextures(1, &m_nTexture);
        m_nTexture = 0;
    }
    gl.glGenTextures(1, &m_nTexture);
    gl.glBindTexture(GL_TEXTURE_2D, m_nTexture);
    const GLint wrap = clamp || !powerOfTwo ? GL_CLAMP_TO_EDGE : GL_REPEAT;
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    if (mipmaps && s_fMaxAnisotropy > 1.0f) {
        gl.glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, s_fMaxAnisotropy);
    }
    // The GL's default minifying filter expects mipmaps, so a one-level texture must be given
    // GL_LINEAR to be complete.
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, mipmaps ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);

    const GLenum format = description.GetGLFormat();
    m_bAlpha = format == GL_RGBA || format == GL_LUMINANCE_ALPHA || format == GL_COMPRESSED_RGBA_PVRTC_2BPPV1_IMG ||
                       format == GL_COMPRESSED_RGBA_PVRTC_4BPPV1_IMG
                   ? 1
                   : 0;
    if (!description.IsCompressed()) {
        const GLenum type = description.GetGLType();
        if (mipmaps) {
            // The mipmapped path alone needs the render engine; one-level textures can be made
            // before it exists.
            HOLLO_CHECK(CAppEngine::m_pRenderEngine);
            CAppEngine::m_pRenderEngine->TexImage2DMipmap(GL_TEXTURE_2D, 0, static_cast<int>(format), width, height, 0,
                                                          format, type, description.m_pPixels);
        } else {
            // ES 2.0 wants the internal format equal to the format. Null pixels only reserve
            // storage, which is how render targets are made.
            gl.glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(format), width, height, 0, format, type,
                            description.m_pPixels);
        }
        return;
    }
    // Compressed levels go up only where the GL can read them.
    if (description.m_pPixels == nullptr || !TextureHasExtension("GL_IMG_texture_compression_pvrtc")) {
        return;
    }
    const uint8_t* level = description.m_pPixels;
    int32_t w = width;
    int32_t h = height;
    // Levels lie back to back, largest first, and a level count of 0 still uploads the base. Each
    // side halves but stops at 1: 16 x 4 goes on as 8 x 2, 4 x 1, 2 x 1, 1 x 1.
    for (int i = 0; i < std::max<int>(1, description.m_nMipLevels); ++i) {
        const size_t size = pvrtcLevelSize(description.m_nFormat, w, h);
        gl.glCompressedTexImage2D(GL_TEXTURE_2D, i, format, w, h, 0, static_cast<GLsizei>(size), level);
        level += size;
        w = std::max(1, w / 2);
        h = std::max(1, h / 2);
    }
}

void CTexture::CreateWhite() {
    if (CAppEngine::m_pTexWhite != nullptr) {
        return;
    }
    TextureDescription description;
    // No pixel is written here, so the colour is the one Create leaves in the buffer.
    description.Create(1, 1, 4);
    auto* texture = new CTexture();
    texture->CreateFromDescription(description, false, false);
    CAppEngine::m_pTexWhite = texture;
}

CTexture* CTexture::CreateTarget(int width, int height, uint32_t format, int16_t bits) {
    // The fields are set by hand instead of through Create, so no client pixels are allocated for
    // a texture the GPU will fill.
    TextureDescription description;
    description.m_nFormat = format;
    description.m_nBitsPerChannel = bits;
    // RGBA has four channels, so 8 bits each make 32 a pixel; a 16-bit depth format stays at 16.
    description.m_nBitsPerPixel = static_cast<int16_t>(format == TextureDescription::FORMAT_RGBA ? 4 * bits : bits);
    description.m_nWidth = width;
    description.m_nHeight = height;
    description.m_nMipLevels = 1;
    auto* texture = new CTexture();
    texture->CreateFromDescription(description, false, true);
    return texture;
}

CTexture* CTexture::CreateColorTarget(int width, int height) {
    return CreateTarget(width, height, TextureDescription::FORMAT_RGBA, 8);
}

CTexture* CTexture::CreateDepthTarget(int width, int height) {
    CTexture* texture = CreateTarget(width, height, TextureDescription::FORMAT_DEPTH, 16);
    const plat::gl::GLFunctions& gl = plat::gl::api();
    // Replaces the linear filters just set; it works because the new texture is still bound, so no
    // other bind may come between.
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    return texture;
}

}  // namespace Hollo3D
