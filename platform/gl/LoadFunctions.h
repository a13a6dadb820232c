#pragma once
// Fills the GL tables through a context's own lookup (eglGetProcAddress, glfwGetProcAddress),
// trying the OES and EXT names where the core name is missing.

#include "platform/gl/GLFunctions.h"
#include "platform/gl/RenderTargetFunctions.h"

namespace plat::gl {

using ProcLoader = void* (*)(const char* name);

void loadFunctions(ProcLoader loader, GLFunctions& functions, RenderTargetFunctions& renderTarget);

}  // namespace plat::gl
