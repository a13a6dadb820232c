#pragma once
// The cache of per-program uniform and attribute state. Nothing is cached yet.

namespace lumo2d {

class GLProgramStateCache {
public:
    static void destroyInstance() {}
};

}  // namespace lumo2d
