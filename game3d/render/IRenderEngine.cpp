/*
 * Uploads one texture image and has GL build the smaller levels from it.
 */
#include "game3d/render/IRenderEngine.h"

#include "platform/gl/GLFunctions.h"

void IRenderEngine::TexImage2DMipmap(uint32_t target, int level, int internalFormat, int width, int height, int border,
                                     uint32_t format, uint32_t type, const void* pixels) {
    const plat::gl::GLFunctions& gl = plat::gl::api();
    gl.glTexImage2D(target, level, internalFormat, width, height, border, format, type, pixels);
    // Acts on the bound GL_TEXTURE_2D texture and reads its base level, so the upload comes first.
    gl.glGenerateMipmap(GL_TEXTURE_2D);
}
