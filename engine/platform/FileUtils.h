#pragma once
// Finds and reads the engine's files. No instance exists yet.

namespace lumo2d {

class FileUtils {
public:
    static void destroyInstance() {}
};

}  // namespace lumo2d
