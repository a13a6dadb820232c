/*
 * Converts numbers and resource names taken from a file, answering a refused name with the empty
 * path.
 */
#include "engine/studio/ReaderHelpers.h"

#include "engine/platform/FileUtils.h"
#include "platform/foundation/Bundle.h"

#include <climits>
#include <cmath>

namespace lumostudio::ReaderHelpers {

int truncateToInt(double value) {
    // Tested first, because NaN fails both range comparisons and converting it to int is
    // undefined.
    if (std::isnan(value)) {
        return 0;
    }
    if (value >= 2147483648.0) {
        return INT_MAX;
    }
    // The bound lies one below INT_MIN because -2147483648.5 still truncates to a valid int.
    if (value <= -2147483649.0) {
        return INT_MIN;
    }
    return static_cast<int>(value);
}

std::string resourcePath(const std::string& fileDirectory, const std::string& name) {
    using lumo2d::FileUtils;
    if (!name.empty() && name[0] == '/') {
        return {};
    }
    const std::string path = fileDirectory + name;
    if (path.empty() || FileUtils::staysUnder(fileDirectory, path)) {
        return path;
    }
    if (path[0] != '/') {
        return FileUtils::staysUnder("", path) ? path : std::string();
    }
    if (FileUtils* files = FileUtils::getInstance()) {
        const std::string bundle = plat::Bundle::main().bundlePath().string() + "/";
        for (const std::string& searchPath : files->getSearchPaths()) {
            // A relative search path is resolved against the bundle's folder first, as the joined
            // path is absolute here.
            if (FileUtils::staysUnder(files->isAbsolutePath(searchPath) ? searchPath : bundle + searchPath, path)) {
                return path;
            }
        }
    }
    return {};
}

}  // namespace lumostudio::ReaderHelpers
