#pragma once
// The OpenGL ES 2 entry points the program calls, as one table per context. Whoever makes a
// context current installs its table on that thread; code that draws calls through gl::api().
// With nothing installed, api() answers with a table that does nothing: no string, zero integers,
// no error, null from every call that returns something, so code that runs without a context
// never crashes. Callers initialise what a query would write.
//
// LUMORA_GL_FUNCTIONS lists the table once, for the loader and the test fakes: (type, name). An
// entry named with an OES suffix is an extension entry point; the loader also tries the core name.

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include <cstddef>

#define LUMORA_GL_FUNCTIONS(X)                                       \
    X(PFNGLCLEARPROC, glClear)                                       \
    X(PFNGLFLUSHPROC, glFlush)                                       \
    X(PFNGLCLEARCOLORPROC, glClearColor)                             \
    X(PFNGLENABLEPROC, glEnable)                                     \
    X(PFNGLDISABLEPROC, glDisable)                                   \
    X(PFNGLBLENDFUNCPROC, glBlendFunc)                               \
    X(PFNGLVIEWPORTPROC, glViewport)                                 \
    X(PFNGLGETSTRINGPROC, glGetString)                               \
    X(PFNGLGETINTEGERVPROC, glGetIntegerv)                           \
    X(PFNGLGETERRORPROC, glGetError)                                 \
    X(PFNGLSCISSORPROC, glScissor)                                   \
    X(PFNGLISENABLEDPROC, glIsEnabled)                               \
    X(PFNGLGETFLOATVPROC, glGetFloatv)                               \
    X(PFNGLUSEPROGRAMPROC, glUseProgram)                             \
    X(PFNGLDELETEPROGRAMPROC, glDeleteProgram)                       \
    X(PFNGLACTIVETEXTUREPROC, glActiveTexture)                       \
    X(PFNGLBINDTEXTUREPROC, glBindTexture)                           \
    X(PFNGLDELETETEXTURESPROC, glDeleteTextures)                     \
    X(PFNGLENABLEVERTEXATTRIBARRAYPROC, glEnableVertexAttribArray)   \
    X(PFNGLDISABLEVERTEXATTRIBARRAYPROC, glDisableVertexAttribArray) \
    X(PFNGLVERTEXATTRIBPOINTERPROC, glVertexAttribPointer)           \
    X(PFNGLBINDVERTEXARRAYOESPROC, glBindVertexArrayOES)             \
    X(PFNGLCREATEPROGRAMPROC, glCreateProgram)                       \
    X(PFNGLCREATESHADERPROC, glCreateShader)                         \
    X(PFNGLSHADERSOURCEPROC, glShaderSource)                         \
    X(PFNGLCOMPILESHADERPROC, glCompileShader)                       \
    X(PFNGLGETSHADERIVPROC, glGetShaderiv)                           \
    X(PFNGLGETSHADERINFOLOGPROC, glGetShaderInfoLog)                 \
    X(PFNGLATTACHSHADERPROC, glAttachShader)                         \
    X(PFNGLDELETESHADERPROC, glDeleteShader)                         \
    X(PFNGLBINDATTRIBLOCATIONPROC, glBindAttribLocation)             \
    X(PFNGLLINKPROGRAMPROC, glLinkProgram)                           \
    X(PFNGLGETPROGRAMIVPROC, glGetProgramiv)                         \
    X(PFNGLGETPROGRAMINFOLOGPROC, glGetProgramInfoLog)               \
    X(PFNGLGETACTIVEATTRIBPROC, glGetActiveAttrib)                   \
    X(PFNGLGETATTRIBLOCATIONPROC, glGetAttribLocation)               \
    X(PFNGLGETACTIVEUNIFORMPROC, glGetActiveUniform)                 \
    X(PFNGLGETUNIFORMLOCATIONPROC, glGetUniformLocation)             \
    X(PFNGLUNIFORM1IPROC, glUniform1i)                               \
    X(PFNGLUNIFORM1FPROC, glUniform1f)                               \
    X(PFNGLUNIFORM2FPROC, glUniform2f)                               \
    X(PFNGLUNIFORM3FPROC, glUniform3f)                               \
    X(PFNGLUNIFORM4FPROC, glUniform4f)                               \
    X(PFNGLUNIFORM4FVPROC, glUniform4fv)                             \
    X(PFNGLUNIFORMMATRIX4FVPROC, glUniformMatrix4fv)                 \
    X(PFNGLDRAWARRAYSPROC, glDrawArrays)                             \
    X(PFNGLDRAWELEMENTSPROC, glDrawElements)                         \
    X(PFNGLGENTEXTURESPROC, glGenTextures)                           \
    X(PFNGLTEXIMAGE2DPROC, glTexImage2D)                             \
    X(PFNGLTEXPARAMETERIPROC, glTexParameteri)                       \
    X(PFNGLPIXELSTOREIPROC, glPixelStorei)                           \
    X(PFNGLGENBUFFERSPROC, glGenBuffers)                             \
    X(PFNGLBINDBUFFERPROC, glBindBuffer)                             \
    X(PFNGLBUFFERDATAPROC, glBufferData)                             \
    X(PFNGLBUFFERSUBDATAPROC, glBufferSubData)                       \
    X(PFNGLDELETEBUFFERSPROC, glDeleteBuffers)                       \
    X(PFNGLGENVERTEXARRAYSOESPROC, glGenVertexArraysOES)             \
    X(PFNGLDELETEVERTEXARRAYSOESPROC, glDeleteVertexArraysOES)       \
    X(PFNGLMAPBUFFEROESPROC, glMapBufferOES)                         \
    X(PFNGLUNMAPBUFFEROESPROC, glUnmapBufferOES)                     \
    X(PFNGLCULLFACEPROC, glCullFace)                                 \
    X(PFNGLDEPTHMASKPROC, glDepthMask)                               \
    X(PFNGLCOMPRESSEDTEXIMAGE2DPROC, glCompressedTexImage2D)         \
    X(PFNGLTEXSUBIMAGE2DPROC, glTexSubImage2D)                       \
    X(PFNGLCOLORMASKPROC, glColorMask)                               \
    X(PFNGLDEPTHFUNCPROC, glDepthFunc)                               \
    X(PFNGLDEPTHRANGEFPROC, glDepthRangef)                           \
    X(PFNGLSTENCILFUNCPROC, glStencilFunc)                           \
    X(PFNGLSTENCILOPPROC, glStencilOp)                               \
    X(PFNGLSTENCILMASKPROC, glStencilMask)                           \
    X(PFNGLCLEARSTENCILPROC, glClearStencil)                         \
    X(PFNGLPOLYGONOFFSETPROC, glPolygonOffset)                       \
    X(PFNGLLINEWIDTHPROC, glLineWidth)                               \
    X(PFNGLFRONTFACEPROC, glFrontFace)                               \
    X(PFNGLHINTPROC, glHint)                                         \
    X(PFNGLTEXPARAMETERFPROC, glTexParameterf)                       \
    X(PFNGLGENERATEMIPMAPPROC, glGenerateMipmap)                     \
    X(PFNGLVERTEXATTRIB4FPROC, glVertexAttrib4f)                     \
    X(PFNGLDETACHSHADERPROC, glDetachShader)                         \
    X(PFNGLGETBOOLEANVPROC, glGetBooleanv)                           \
    X(PFNGLGENFRAMEBUFFERSPROC, glGenFramebuffers)                   \
    X(PFNGLBINDFRAMEBUFFERPROC, glBindFramebuffer)                   \
    X(PFNGLDELETEFRAMEBUFFERSPROC, glDeleteFramebuffers)             \
    X(PFNGLFRAMEBUFFERTEXTURE2DPROC, glFramebufferTexture2D)         \
    X(PFNGLCHECKFRAMEBUFFERSTATUSPROC, glCheckFramebufferStatus)     \
    X(PFNGLCOPYTEXSUBIMAGE2DPROC, glCopyTexSubImage2D)

namespace plat::gl {

struct GLFunctions {
#define LUMORA_GL_FIELD(type, name) type name;
    LUMORA_GL_FUNCTIONS(LUMORA_GL_FIELD)
#undef LUMORA_GL_FIELD
};

// The table of the calling thread's current context, or the table that does nothing.
const GLFunctions& api();

// Installs `table` for the calling thread (null uninstalls); returns the one it replaces. The
// table must outlive its installation.
const GLFunctions* install(const GLFunctions* table);

// The table installed on the calling thread, or null.
const GLFunctions* installed();

// While `watched` is the calling thread's table, api() answers with `wrapper`, whose entries call
// on into `watched` (FrameFingerprint); null for both ends it.
void watch(const GLFunctions* watched, const GLFunctions* wrapper);

// Reads and forgets every pending GL error (bounded, in case a lost context keeps reporting one).
void drainErrors();

}  // namespace plat::gl
