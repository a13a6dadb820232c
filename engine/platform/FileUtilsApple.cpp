/*
 * Supplies the path checks and property-list access that FileUtils leaves to the platform. The
 * first character of a path picks the route: a leading slash means a check on disk, anything else
 * is resolved by the main bundle. The list readers get their bytes through the base class's search
 * and keep the root value only if it has the type asked for.
 */
#include "engine/platform/FileUtilsApple.h"

#include "engine/platform/PropertyListValue.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Paths.h"

#include <filesystem>

namespace lumo2d {

namespace {

std::string bundlePath(const std::string& directory, const std::string& file) {
    auto path = plat::Bundle::main().pathForResource(file, "", directory);
    return path ? path->string() : std::string();
}

}  // namespace

std::string FileUtilsApple::getWritablePath() const {
    return plat::paths::documents().string() + "/";
}

bool FileUtilsApple::isFileExistInternal(const std::string& filePath) const {
    if (filePath.empty()) {
        return false;
    }
    if (filePath[0] == '/') {
        // With an error code passed in, exists does not throw; a path that cannot be examined
        // counts as absent.
        std::error_code ec;
        return std::filesystem::exists(filePath, ec);
    }
    auto slash = filePath.find_last_of('/');
    std::string directory = slash == std::string::npos ? std::string() : filePath.substr(0, slash + 1);
    std::string file = slash == std::string::npos ? filePath : filePath.substr(slash + 1);
    return !bundlePath(directory, file).empty();
}

std::string FileUtilsApple::getFullPathForDirectoryAndFilename(const std::string& directory,
                                                               const std::string& filename) {
    if (!directory.empty() && directory[0] == '/') {
        // No slash is put between the two, so directory must already end in one.
        std::string path = directory + filename;
        std::error_code ec;
        return std::filesystem::exists(path, ec) ? path : std::string();
    }
    return bundlePath(directory, filename);
}

ValueMap FileUtilsApple::getValueMapFromFile(const std::string& filename) {
    Value root = PropertyListValue::read(getDataFromFile(filename));
    // A root of another type gives the same empty map as a file with no entries.
    return root.getType() == Value::Type::MAP ? std::move(root.asValueMap()) : ValueMap();
}

ValueVector FileUtilsApple::getValueVectorFromFile(const std::string& filename) {
    Value root = PropertyListValue::read(getDataFromFile(filename));
    return root.getType() == Value::Type::VECTOR ? std::move(root.asValueVector()) : ValueVector();
}

bool FileUtilsApple::writeToFile(ValueMap& dict, const std::string& fullPath) {
    std::string xml = PropertyListValue::toXML(dict);
    // When there is no XML text, nothing is written and the file already at the path stays as it
    // was.
    return !xml.empty() && plat::files::writeFileAtomically(fullPath, xml);
}

}  // namespace lumo2d
