#pragma once
// The GL entry points a render target needs beyond drawing: framebuffer and renderbuffer objects,
// textures as attachments, the ES 3 multisample storage and blit that stand in for the resolve
// extension, discard (when the driver has it), read-back and finish. Filled by the context that
// owns them.

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>
#include <GLES3/gl3.h>

namespace plat::gl {

struct RenderTargetFunctions {
    PFNGLGENFRAMEBUFFERSPROC glGenFramebuffers;
    PFNGLBINDFRAMEBUFFERPROC glBindFramebuffer;
    PFNGLDELETEFRAMEBUFFERSPROC glDeleteFramebuffers;
    PFNGLGENRENDERBUFFERSPROC glGenRenderbuffers;
    PFNGLBINDRENDERBUFFERPROC glBindRenderbuffer;
    PFNGLDELETERENDERBUFFERSPROC glDeleteRenderbuffers;
    PFNGLRENDERBUFFERSTORAGEPROC glRenderbufferStorage;
    PFNGLRENDERBUFFERSTORAGEMULTISAMPLEPROC glRenderbufferStorageMultisample;
    PFNGLFRAMEBUFFERRENDERBUFFERPROC glFramebufferRenderbuffer;
    PFNGLFRAMEBUFFERTEXTURE2DPROC glFramebufferTexture2D;
    PFNGLCHECKFRAMEBUFFERSTATUSPROC glCheckFramebufferStatus;
    PFNGLGETRENDERBUFFERPARAMETERIVPROC glGetRenderbufferParameteriv;
    PFNGLBLITFRAMEBUFFERPROC glBlitFramebuffer;
    PFNGLDISCARDFRAMEBUFFEREXTPROC glDiscardFramebufferEXT;  // null when the driver lacks it
    PFNGLREADPIXELSPROC glReadPixels;
    PFNGLFINISHPROC glFinish;
};

}  // namespace plat::gl
