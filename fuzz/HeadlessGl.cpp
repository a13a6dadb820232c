/*
 * Creates one headless EGL context in a static initialiser; later calls return that same object
 * without making it current again, and the released pointer is never deleted.
 */
#include "fuzz/HeadlessGl.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace fuzzgl {

plat::gl::EglContext& makeCurrent() {
    static plat::gl::EglContext* context = [] {
        std::string error;
        std::unique_ptr<plat::gl::EglContext> made = plat::gl::EglContext::createHeadless(&error);
        if (made == nullptr || !made->makeCurrent()) {
            std::fprintf(stderr, "fuzz: no headless GL context: %s\n", error.c_str());
            std::exit(1);
        }
        return made.release();
    }();
    return *context;
}

}  // namespace fuzzgl
