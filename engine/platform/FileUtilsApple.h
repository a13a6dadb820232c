#pragma once
// The file utilities over the app's bundle: relative directories are looked up in the bundle's
// resources folder (never the working directory), absolute ones on disk. Property lists are read
// as XML or binary and written as XML; integers pass through a 32-bit cut, reals become doubles,
// and dates and data are left out.

#include "engine/platform/FileUtils.h"

namespace lumo2d {

class FileUtilsApple : public FileUtils {
public:
    std::string getWritablePath() const override;

    ValueMap getValueMapFromFile(const std::string& filename) override;
    // Writes atomically (a temporary file beside the target, then a rename); false when it fails.
    bool writeToFile(ValueMap& dict, const std::string& fullPath) override;
    ValueVector getValueVectorFromFile(const std::string& filename) override;

private:
    friend class FileUtils;
    FileUtilsApple() = default;

    bool isFileExistInternal(const std::string& filePath) const override;
    std::string getFullPathForDirectoryAndFilename(const std::string& directory, const std::string& filename) override;
};

}  // namespace lumo2d
