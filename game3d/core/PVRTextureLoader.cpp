/*
 * Turns a PVR file held in memory into a filled GL texture. The header is read and checked against
 * the GL size limit and the buffer length first, and only then is a GL object made and uploaded
 * level by level, face by face. PVRLayout supplies the byte position of each image, since the file
 * versions order them differently. The caller's outputs are written last, after GL has reported no
 * error. A current GL context is needed, because the extension test and the uploads go through it.
 */
#include "game3d/core/PVRTextureLoader.h"

#include "engine/renderer/PVRFormat.h"
#include "game3d/core/CTexture.h"
#include "platform/gl/GLFunctions.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

namespace {

using PF = lumo2d::Texture2D::PixelFormat;

// The levels a full chain of this size has, down to 1 x 1.
uint32_t pvrFullChain(uint32_t width, uint32_t height) {
    // Follows the longer side: 8 x 2 goes through 8, 4, 2 and 1, which makes 4 levels.
    uint32_t levels = 1;
    for (uint32_t side = std::max(width, height); side > 1; side /= 2) {
        ++levels;
    }
    return levels;
}

// Where each (level, face) starts: v3 stores level by level (every face of a level together), v2
// face by face (each face with its whole chain).
struct PVRLayout {
    // Bytes of one face at each level, whereas total counts all faces.
    std::vector<int64_t> levelSizes;
    int64_t total = 0;

    // With level sizes 64 and 16 and six faces, level 1 of face 2 starts at 64 * 6 + 16 * 2 = 416
    // in version 3, and at 480 / 6 * 2 + 64 = 224 in version 2.
    int64_t offset(int version, uint32_t faces, uint32_t level, uint32_t face) const {
        int64_t before = 0;
        for (uint32_t l = 0; l < level; ++l) {
            before += levelSizes[l];
        }
        if (version == 3) {
            return before * faces + levelSizes[level] * face;
        }
        return total / faces * face + before;
    }
};

}  // namespace

bool TextureHasExtension(const char* name) {
    const auto* list = reinterpret_cast<const char*>(plat::gl::api().glGetString(GL_EXTENSIONS));
    // glGetString gives null on an error, and a string_view must not be built from that.
    if (list == nullptr) {
        return false;
    }
    const std::string_view extensions(list);
    const std::string_view wanted(name);
    // A match may be only part of a longer extension name, so it counts only between spaces or the
    // ends of the list. Otherwise the search goes on one character later.
    for (size_t at = extensions.find(wanted); at != std::string_view::npos; at = extensions.find(wanted, at + 1)) {
        const size_t end = at + wanted.size();
        if ((at == 0 || extensions[at - 1] == ' ') && (end == extensions.size() || extensions[end] == ' ')) {
            return true;
        }
    }
    return false;
}

bool PVRTTextureLoadFromPointer(const void* data, size_t length, uint32_t* texture, PVRTextureHeader* header) {
    // The upper bound on length keeps the later casts to int64_t from turning negative.
    if (data == nullptr || texture == nullptr || header == nullptr || length > static_cast<size_t>(INT64_MAX)) {
        return false;
    }
    const auto* bytes = static_cast<const unsigned char*>(data);
    lumo2d::PVRFileHeader file;
    if (!lumo2d::readPVRHeader(bytes, static_cast<int64_t>(length), file)) {
        return false;
    }
    const auto& table = lumo2d::Texture2D::getPixelFormatInfoMap();
    const auto row = table.find(file.format);
    if (row == table.end()) {
        return false;
    }
    const lumo2d::Texture2D::PixelFormatInfo& info = row->second;
    const auto max = static_cast<uint32_t>(Hollo3D::CTexture::GetMaxSize());
    // GL needs square cube faces. Limiting the levels to a full chain stops a header from asking
    // for levels beyond 1 x 1.
    if (file.width < 1 || file.height < 1 || file.width > max || file.height > max || file.depth > 1 ||
        file.surfaces > 1 || (file.faces != 1 && file.faces != 6) || (file.faces == 6 && file.width != file.height) ||
        file.mipLevels < 1 || file.mipLevels > pvrFullChain(file.width, file.height)) {
        return false;
    }
    PVRLayout layout;
    for (uint32_t level = 0, w = file.width, h = file.height; level < file.mipLevels; ++level) {
        // Each side halves but stays at least 1, so 8 x 2 is followed by 4 x 1, 2 x 1 and 1 x 1.
        // The upload loop below must step the same way.
        layout.levelSizes.push_back(lumo2d::pvrLevelSize(file.format, w, h));
        layout.total += layout.levelSizes.back() * file.faces;
        w = std::max(1u, w / 2);
        h = std::max(1u, h / 2);
    }
    // Every image must fit into what follows the header, because GL reads the pixels straight from
    // the caller's buffer. Extra bytes at the end are accepted.
    if (layout.total > static_cast<int64_t>(length) - file.dataOffset) {
        return false;
    }
    // Tested before the texture is made, so there is nothing to delete on this return.
    if (info.compressed && !TextureHasExtension("GL_IMG_texture_compression_pvrtc")) {
        return false;
    }

    const plat::gl::GLFunctions& gl = plat::gl::api();
    const GLenum target = file.faces == 6 ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D;
    // Clears errors left by earlier GL calls, which would otherwise make the final check reject a
    // good upload. The count is bounded so that a GL that keeps reporting errors cannot hang the
    // load.
    for (int i = 0; i < 16 && gl.glGetError() != GL_NO_ERROR; ++i) {
    }
    GLuint name = 0;
    gl.glGenTextures(1, &name);
    gl.glBindTexture(target, name);
    // Rows in the file are taken as unpadded. With GL's default alignment of 4, a row of three RGB
    // pixels would be read as 12 bytes instead of 9.
    gl.glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    std::vector<uint8_t> swapped;  // BGRA levels go up as RGBA
    for (uint32_t level = 0, w = file.width, h = file.height; level < file.mipLevels; ++level) {
        const auto size = layout.levelSizes[level];
        for (uint32_t face = 0; face < file.faces; ++face) {
            // The six cube face targets have consecutive values, so the face index can be added to
            // the first.
            const GLenum faceTarget = file.faces == 6 ? GL_TEXTURE_CUBE_MAP_POSITIVE_X + face : GL_TEXTURE_2D;
            const unsigned char* pixels =
                bytes + file.dataOffset + layout.offset(file.version, file.faces, level, face);
            const auto width = static_cast<GLsizei>(w);
            const auto height = static_cast<GLsizei>(h);
            if (info.compressed) {
                gl.glCompressedTexImage2D(faceTarget, static_cast<GLint>(level), info.internalFormat, width, height, 0,
                                          static_cast<GLsizei>(size), pixels);
            } else if (file.format == PF::BGRA8888) {
                // Works on a copy because the caller's data is const; red and blue trade places in
                // each four-byte pixel.
                swapped.assign(pixels, pixels + size);
                for (size_t i = 0; i + 3 < swapped.size(); i += 4) {
                    std::swap(swapped[i], swapped[i + 2]);
                }
                gl.glTexImage2D(faceTarget, static_cast<GLint>(level), GL_RGBA, width, height, 0, GL_RGBA,
                                GL_UNSIGNED_BYTE, swapped.data());
            } else {
                gl.glTexImage2D(faceTarget, static_cast<GLint>(level), static_cast<GLint>(info.internalFormat), width,
                                height, 0, info.format, info.type, pixels);
            }
        }
        w = std::max(1u, w / 2);
        h = std::max(1u, h / 2);
    }
    // Mipmap filtering only over a whole chain: a texture with missing levels would not sample.
    const bool mipmapped = file.mipLevels > 1 && file.mipLevels == pvrFullChain(file.width, file.height);
    gl.glTexParameteri(target, GL_TEXTURE_MIN_FILTER, mipmapped ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
    gl.glTexParameteri(target, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // One check covers all the uploads and parameters. On failure the texture is deleted and the
    // caller's outputs stay untouched.
    if (gl.glGetError() != GL_NO_ERROR) {
        gl.glDeleteTextures(1, &name);
        return false;
    }
    *texture = name;
    header->m_nFaces = file.faces;
    header->m_nMipLevels = file.mipLevels;
    header->m_nWidth = file.width;
    header->m_nHeight = file.height;
    header->m_bAlpha = info.alpha;
    return true;
}
