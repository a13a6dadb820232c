/*
 * Finds the bundle file for a relative path, falling back to the path itself.
 */
#include "engine/audio/LDUtilities.h"

#include "platform/foundation/Bundle.h"

std::string LDUtilities::fullPathFromRelativePath(const std::string& relPath) {
    if (relPath.empty() || relPath.front() == '/') {
        return relPath;
    }
    // For "sounds/fx/hit.wav" the name is "hit.wav", extension included, and the directory
    // "sounds/fx".
    const size_t slash = relPath.rfind('/');
    const std::string name = slash == std::string::npos ? relPath : relPath.substr(slash + 1);
    const std::string directory = slash == std::string::npos ? "" : relPath.substr(0, slash);
    if (auto found = plat::Bundle::main().pathForResource(name, "", directory)) {
        return found->string();
    }
    return relPath;
}
