#pragma once
// Path helpers of the audio engine.

#include <string>

class LDUtilities {
public:
    // An absolute path unchanged; otherwise the bundle resource named by the last component in the
    // folder the other components name, or the path unchanged when the bundle has no such file.
    static std::string fullPathFromRelativePath(const std::string& relPath);
};
