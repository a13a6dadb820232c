#pragma once
// The cache of built-in GL programs. None are built yet.

namespace lumo2d {

class GLProgramCache {
public:
    static void destroyInstance() {}
};

}  // namespace lumo2d
