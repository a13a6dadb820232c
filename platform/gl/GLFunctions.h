#pragma once
// The OpenGL ES 2 entry points the program calls, as one table per context. Whoever makes a
// context current installs its table on that thread; code that draws calls through gl::api().
// With nothing installed, api() answers with a table that does nothing: no string, zero integers,
// no error, so code that runs without a context never crashes.

#include <GLES2/gl2.h>

namespace plat::gl {

struct GLFunctions {
    PFNGLCLEARPROC glClear;
    PFNGLCLEARCOLORPROC glClearColor;
    PFNGLENABLEPROC glEnable;
    PFNGLDISABLEPROC glDisable;
    PFNGLBLENDFUNCPROC glBlendFunc;
    PFNGLVIEWPORTPROC glViewport;
    PFNGLGETSTRINGPROC glGetString;
    PFNGLGETINTEGERVPROC glGetIntegerv;
    PFNGLGETERRORPROC glGetError;
    PFNGLSCISSORPROC glScissor;
    PFNGLISENABLEDPROC glIsEnabled;
    PFNGLGETFLOATVPROC glGetFloatv;
};

// The table of the calling thread's current context, or the table that does nothing.
const GLFunctions& api();

// Installs `table` for the calling thread (null uninstalls); returns the one it replaces. The
// table must outlive its installation.
const GLFunctions* install(const GLFunctions* table);

// Reads and forgets every pending GL error (bounded, in case a lost context keeps reporting one).
void drainErrors();

}  // namespace plat::gl
