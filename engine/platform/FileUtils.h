#pragma once
// The engine's one way to find and read resource files. A short name is renamed through the
// lookup dictionary, then tried under every search path with every resolution directory; the first
// hit is cached under the name as asked. A name found nowhere resolves to itself. Absolute names
// skip both the search and the cache, which is what lets the texture loader thread read through
// the shared instance without locks. A candidate that would leave its search path is never looked up.

#include "engine/base/Data.h"
#include "engine/base/Value.h"

#include <sys/types.h>

#include <string>
#include <unordered_map>
#include <vector>

namespace lumo2d {

class FileUtils {
public:
    // The shared instance, made on first use; null when its init fails (a later call tries again).
    static FileUtils* getInstance();
    static void destroyInstance();

    virtual ~FileUtils();

    virtual void purgeCachedEntries();
    // A copy of the cache of full paths, by file name.
    std::unordered_map<std::string, std::string> getFullPathCache() const { return m_fullPathCache; }

    virtual std::string getStringFromFile(const std::string& filename);
    virtual Data getDataFromFile(const std::string& filename);
    // A malloc'd block the caller frees, or null; size gets the number of bytes read.
    virtual unsigned char* getFileData(const std::string& filename, const char* mode, ssize_t* size);
    virtual unsigned char* getFileDataFromZip(const std::string& zipFilePath, const std::string& filename,
                                              ssize_t* size);

    virtual std::string fullPathForFilename(const std::string& filename);
    virtual void loadFilenameLookupDictionaryFromFile(const std::string& filename);
    virtual void setFilenameLookupDictionary(const ValueMap& filenameLookupDict);
    // Empty when the result would leave the folder tree (bundle or writable path) of relativeFile.
    virtual std::string fullPathFromRelativeFile(const std::string& filename, const std::string& relativeFile);

    virtual void setSearchResolutionsOrder(const std::vector<std::string>& searchResolutionsOrder);
    virtual void addSearchResolutionsOrder(const std::string& order, bool front = false);
    virtual const std::vector<std::string>& getSearchResolutionsOrder() const;
    virtual void setSearchPaths(const std::vector<std::string>& searchPaths);
    void addSearchPath(const std::string& path, bool front = false);
    virtual const std::vector<std::string>& getSearchPaths() const;

    virtual std::string getWritablePath() const = 0;
    virtual bool isFileExist(const std::string& filename);
    virtual bool isAbsolutePath(const std::string& path) const;
    // True when candidate, taken lexically, lies inside root: both relative or both absolute, and no
    // ".." climbs out. The empty root stands for the bundle.
    static bool staysUnder(const std::string& root, const std::string& candidate);

    virtual void setPopupNotify(bool notify);
    virtual bool isPopupNotify();

    virtual ValueMap getValueMapFromFile(const std::string& filename);
    virtual bool writeToFile(ValueMap& dict, const std::string& fullPath);
    virtual ValueVector getValueVectorFromFile(const std::string& filename);

protected:
    FileUtils() = default;

    virtual bool init();
    virtual std::string getNewFilename(const std::string& filename) const;
    virtual bool isFileExistInternal(const std::string& filename) const = 0;
    virtual std::string getPathForFilename(const std::string& filename, const std::string& resolutionDirectory,
                                           const std::string& searchPath);
    virtual std::string getFullPathForDirectoryAndFilename(const std::string& directory, const std::string& filename);

    ValueMap m_filenameLookupDict;
    std::vector<std::string> m_searchResolutionsOrderArray;
    std::vector<std::string> m_searchPathArray;
    std::string m_defaultResRootPath;  // empty: the bundle's resources
    std::unordered_map<std::string, std::string> m_fullPathCache;

    static FileUtils* s_sharedFileUtils;

private:
    // Steps 4 and 5 of the look-up: rename, then search; caches and answers the first hit.
    std::string searchFullPath(const std::string& filename);
    Data getData(const std::string& filename, bool forString);
};

}  // namespace lumo2d
