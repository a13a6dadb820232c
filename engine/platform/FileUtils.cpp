/*
 * Turns resource names into full paths and reads whole files, either from disk or out of a zip
 * archive. The disk readers pass the name through fullPathForFilename and hand the result to
 * readWholeFile, which accepts nothing but absolute paths, so a name that was not found ends there
 * as null. The search walks two ordered lists, search paths and resolution directories, and
 * remembers hits in a cache that outlives later changes on disk. Existence checks, the writable
 * folder and property lists are left to the derived class, FileUtilsApple.
 */
#include "engine/platform/FileUtils.h"

#include "engine/base/ZipUtils.h"
#include "engine/platform/FileUtilsApple.h"
#include "platform/foundation/Bundle.h"

#include <minizip/unzip.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <new>

namespace lumo2d {

// Owned by this class: getInstance makes it and destroyInstance deletes it, and neither takes a
// lock.
FileUtils* FileUtils::s_sharedFileUtils = nullptr;

namespace {

namespace fs = std::filesystem;

// Zip entries above this size are refused before anything is allocated.
constexpr uLong kMaxZipEntrySize = 256u << 20;

// The current entry's bytes, checked against its CRC; null on any failure. A deflated entry is read
// raw and inflated in one pass (its size is known); others go through minizip's own reading.
unsigned char* readZipEntry(unzFile file, const unz_file_info& info) {
    // The cast loses nothing, because getFileDataFromZip has already refused entries above
    // kMaxZipEntrySize (256 MiB), which also fits the int compared with the read count below.
    const auto length = static_cast<unsigned>(info.uncompressed_size);
    // At least one byte is asked for, so an empty entry still gives a non-null block and cannot be
    // mistaken for a failure.
    auto* buffer = static_cast<unsigned char*>(std::malloc(std::max(length, 1u)));
    if (buffer == nullptr) {
        return nullptr;
    }
    bool read = false;
    if (info.compression_method == Z_DEFLATED && info.compressed_size <= kMaxZipEntrySize) {
        int method = 0;
        int level = 0;
        // The last argument, 1, opens the entry raw: minizip then hands out the packed bytes and
        // checks no CRC, which is why crc32 is compared by hand below.
        if (unzOpenCurrentFile2(file, &method, &level, 1) == UNZ_OK) {
            const auto packedLength = static_cast<unsigned>(info.compressed_size);
            std::unique_ptr<unsigned char[]> packed(new (std::nothrow) unsigned char[std::max(packedLength, 1u)]);
            // Each step needs the one before it: all packed bytes read, then inflated to exactly
            // length bytes, then the CRC of the result compared with the one in the entry's
            // header.
            read = packed != nullptr && unzReadCurrentFile(file, packed.get(), packedLength) == int(packedLength) &&
                   ZipUtils::inflateExactly(packed.get(), packedLength, buffer, length, true) &&
                   crc32(0, buffer, length) == info.crc;
            unzCloseCurrentFile(file);
        }
    } else if (unzOpenCurrentFile(file) == UNZ_OK) {
        read = unzReadCurrentFile(file, buffer, length) == static_cast<int>(length);
        // Closing reports a CRC mismatch once the whole entry has been read.
        read = unzCloseCurrentFile(file) == UNZ_OK && read;
    }
    if (!read) {
        std::free(buffer);
        return nullptr;
    }
    return buffer;
}

bool s_popupNotify = true;

// An empty path stays empty. Turning it into "/" would change the bundle root into the root of the
// disk.
std::string withTrailingSlash(std::string path) {
    if (!path.empty() && path.back() != '/') {
        path += '/';
    }
    return path;
}

// Replaces list by the items as make() gives them, then appends fallback unless one of them equals it.
template <typename Make>
void fillList(std::vector<std::string>& list, const std::vector<std::string>& items, Make make,
              const std::string& fallback) {
    list.clear();
    for (const auto& item : items) {
        list.push_back(make(item));
    }
    // The comparison is with the items as made, so asking for "" among the resolutions does not
    // add a second "". An appended fallback is last in the list and so is tried last.
    if (std::find(list.begin(), list.end(), fallback) == list.end()) {
        list.push_back(fallback);
    }
}

// The position decides priority, since searchFullPath stops at the first hit: an item put in front
// is tried before the rest. Duplicates are not looked for.
void insertAt(std::vector<std::string>& list, std::string item, bool front) {
    list.insert(front ? list.begin() : list.end(), std::move(item));
}

// Gives a folder the same path with or without its final slash: "a/b/../c/" normalises to "a/c/",
// which has no file name, so its parent "a/c" is returned.
fs::path withoutTrailingSlash(const std::string& text) {
    fs::path path = fs::path(text).lexically_normal();
    return path.has_filename() || path.empty() ? path : path.parent_path();
}

// Reads the whole file into a malloc'd block with room for extra bytes after the data. Null when
// it cannot be opened, is not a regular file or its size cannot be read.
unsigned char* readWholeFile(const std::string& path, const char* mode, size_t extra, size_t* read) {
    *read = 0;
    if (path.empty() || path[0] != '/') {
        return nullptr;  // a name found nowhere; never read from the working directory
    }
    FILE* fp = std::fopen(path.c_str(), mode);
    if (fp == nullptr) {
        return nullptr;
    }
    unsigned char* buffer = nullptr;
    struct stat info {};
    // The check is made on the open file rather than on the path, so it is about the very file
    // that is read. A directory can be opened for reading on POSIX systems, hence the test for a
    // regular file.
    if (::fstat(::fileno(fp), &info) == 0 && S_ISREG(info.st_mode) && std::fseek(fp, 0, SEEK_END) == 0) {
        long size = std::ftell(fp);
        if (size >= 0 && std::fseek(fp, 0, SEEK_SET) == 0) {
            // An empty file with no extra still gets a one-byte block, so null keeps its meaning
            // of failure.
            buffer = static_cast<unsigned char*>(std::malloc(std::max<size_t>(size + extra, 1)));
            // The count passed back is what fread delivered, not the size measured before, so it
            // stays true if the file shrinks in between.
            if (buffer != nullptr) {
                *read = std::fread(buffer, 1, static_cast<size_t>(size), fp);
            }
        }
    }
    std::fclose(fp);
    return buffer;
}

}  // namespace

FileUtils* FileUtils::getInstance() {
    if (s_sharedFileUtils == nullptr) {
        // FileUtilsApple has a private constructor and names this class as a friend, which is what
        // allows the call here.
        s_sharedFileUtils = new FileUtilsApple();
        if (!s_sharedFileUtils->init()) {
            delete s_sharedFileUtils;
            s_sharedFileUtils = nullptr;
        }
    }
    return s_sharedFileUtils;
}

void FileUtils::destroyInstance() {
    delete s_sharedFileUtils;
    s_sharedFileUtils = nullptr;
}

FileUtils::~FileUtils() = default;

// Both lists need at least one entry, because searchFullPath loops over one inside the other and
// would find nothing if either were empty. The empty resolution stands for the search path itself.
bool FileUtils::init() {
    m_searchPathArray.push_back(m_defaultResRootPath);
    m_searchResolutionsOrderArray.emplace_back("");
    return true;
}

// Needed after files are added, moved or removed, since a cached path is given out again without
// asking the disk.
void FileUtils::purgeCachedEntries() {
    m_fullPathCache.clear();
}

Data FileUtils::getData(const std::string& filename, bool forString) {
    if (filename.empty()) {
        return {};
    }
    size_t read = 0;
    unsigned char* buffer =
        readWholeFile(fullPathForFilename(filename), forString ? "rt" : "rb", forString ? 1 : 0, &read);
    // An empty file ends up the same as a missing one here: an empty Data.
    if (buffer == nullptr || read == 0) {
        std::free(buffer);
        return {};
    }
    if (forString) {
        // The zero goes into the extra byte asked for above: 5 bytes of text get a 6-byte block
        // with the zero at index 5, while the Data's size stays 5.
        buffer[read] = '\0';
    }
    Data data;
    data.fastSet(buffer, static_cast<int64_t>(read));
    return data;
}

std::string FileUtils::getStringFromFile(const std::string& filename) {
    Data data = getData(filename, true);
    // The string is built up to the first zero byte, at the latest the one getData appended. The
    // null test comes first because a string cannot be built from a null pointer.
    return data.isNull() ? std::string() : std::string(reinterpret_cast<const char*>(data.getBytes()));
}

Data FileUtils::getDataFromFile(const std::string& filename) {
    return getData(filename, false);
}

unsigned char* FileUtils::getFileData(const std::string& filename, const char* mode, ssize_t* size) {
    ssize_t ignored = 0;
    // A caller who does not want the size may pass null; pointing at a local lets the rest write
    // it without further tests.
    size = size != nullptr ? size : &ignored;
    *size = 0;
    if (filename.empty() || mode == nullptr) {
        return nullptr;
    }
    size_t read = 0;
    // No extra byte is asked for, so the block is not zero-terminated. An empty file gives a
    // non-null block with size 0, which the caller must still free.
    unsigned char* buffer = readWholeFile(fullPathForFilename(filename), mode, 0, &read);
    *size = static_cast<ssize_t>(read);
    return buffer;
}

unsigned char* FileUtils::getFileDataFromZip(const std::string& zipFilePath, const std::string& filename,
                                             ssize_t* size) {
    ssize_t ignored = 0;
    size = size != nullptr ? size : &ignored;
    *size = 0;
    if (zipFilePath.empty()) {
        return nullptr;
    }
    // The archive's path is used as given; it does not go through the search paths.
    unzFile file = unzOpen(zipFilePath.c_str());
    if (file == nullptr) {
        return nullptr;
    }
    unsigned char* buffer = nullptr;
    char name[260];
    unz_file_info info{};
    // Locating makes the entry current, which the info call and readZipEntry depend on. The 1 asks
    // for a case-sensitive match, and the size test must come before readZipEntry, whose casts
    // count on it.
    if (unzLocateFile(file, filename.c_str(), 1) == UNZ_OK &&
        unzGetCurrentFileInfo(file, &info, name, sizeof(name), nullptr, 0, nullptr, 0) == UNZ_OK &&
        info.uncompressed_size <= kMaxZipEntrySize) {
        buffer = readZipEntry(file, info);
        if (buffer != nullptr) {
            *size = static_cast<ssize_t>(info.uncompressed_size);
        }
    }
    unzClose(file);
    return buffer;
}

// The dictionary is applied once: the new name is not itself looked up for a further rename.
std::string FileUtils::getNewFilename(const std::string& filename) const {
    auto it = m_filenameLookupDict.find(filename);
    return it == m_filenameLookupDict.end() ? filename : it->second.asString();
}

bool FileUtils::staysUnder(const std::string& root, const std::string& candidate) {
    fs::path base = withoutTrailingSlash(root);
    fs::path path = withoutTrailingSlash(candidate);
    if (base.is_absolute() != path.is_absolute()) {
        return false;
    }
    // With root "res", "res/img/a.png" becomes "img/a.png" and passes, while "res/../x" becomes
    // "../x" and fails. The sibling "res2/a" becomes "../res2/a" and fails too, which a plain
    // prefix comparison would miss.
    fs::path relative = path.lexically_relative(base.empty() ? fs::path(".") : base);
    return !relative.empty() && *relative.begin() != "..";
}

std::string FileUtils::getPathForFilename(const std::string& filename, const std::string& resolutionDirectory,
                                          const std::string& searchPath) {
    std::string file = filename;
    std::string directory;
    if (auto slash = filename.find_last_of('/'); slash != std::string::npos) {
        directory = filename.substr(0, slash + 1);
        file = filename.substr(slash + 1);
    }
    // The resolution directory goes after the name's own folder: "ui/a.png" with "hd/" under
    // "res/" gives "res/ui/hd/" and "a.png". The parts are joined bare, so each must be empty or
    // end in a slash.
    directory = searchPath + directory + resolutionDirectory;
    if (!staysUnder(searchPath, directory + file)) {
        return {};
    }
    return getFullPathForDirectoryAndFilename(directory, file);
}

// FileUtilsApple overrides this, so the shared instance does not come through here.
std::string FileUtils::getFullPathForDirectoryAndFilename(const std::string& directory, const std::string& filename) {
    std::string path = directory;
    if (!path.empty() && path.back() != '/') {
        path += '/';
    }
    path += filename;
    return isFileExistInternal(path) ? path : std::string();
}

std::string FileUtils::searchFullPath(const std::string& filename) {
    const std::string newFilename = getNewFilename(filename);
    // Search paths are the outer loop, so a plain file under the first path wins over one in a
    // resolution directory under the second.
    for (const auto& searchPath : m_searchPathArray) {
        for (const auto& resolution : m_searchResolutionsOrderArray) {
            std::string fullPath = getPathForFilename(newFilename, resolution, searchPath);
            if (!fullPath.empty()) {
                m_fullPathCache[filename] = fullPath;
                return fullPath;
            }
        }
    }
    // Misses are not cached, so asking again for an absent file repeats the whole search.
    return {};
}

std::string FileUtils::fullPathForFilename(const std::string& filename) {
    if (filename.empty()) {
        return {};
    }
    if (isAbsolutePath(filename)) {
        return filename;
    }
    if (auto cached = m_fullPathCache.find(filename); cached != m_fullPathCache.end()) {
        return cached->second;
    }
    std::string fullPath = searchFullPath(filename);
    return fullPath.empty() ? filename : fullPath;
}

bool FileUtils::isFileExist(const std::string& filename) {
    if (isAbsolutePath(filename)) {
        return isFileExistInternal(filename);
    }
    // A successful search fills the cache as a side effect, so a following fullPathForFilename for
    // the same name is answered from it.
    return m_fullPathCache.count(filename) != 0 || !searchFullPath(filename).empty();
}

bool FileUtils::isAbsolutePath(const std::string& path) const {
    return !path.empty() && path[0] == '/';
}

void FileUtils::loadFilenameLookupDictionaryFromFile(const std::string& filename) {
    const std::string fullPath = fullPathForFilename(filename);
    if (fullPath.empty()) {
        return;
    }
    const ValueMap dict = getValueMapFromFile(fullPath);
    if (dict.empty()) {
        return;
    }
    auto metadata = dict.find("metadata");
    const ValueMap& meta = metadata == dict.end() ? Value::emptyValueMap() : metadata->second.asValueMap();
    auto version = meta.find("version");
    // Any other version, or none, leaves the dictionary in use as it was.
    if (version == meta.end() || version->second.asInt() != 1) {
        return;
    }
    auto filenames = dict.find("filenames");
    // With the right version but no "filenames" entry, an empty dictionary is set, which drops the
    // earlier renames.
    setFilenameLookupDictionary(filenames == dict.end() ? Value::emptyValueMap() : filenames->second.asValueMap());
}

void FileUtils::setFilenameLookupDictionary(const ValueMap& filenameLookupDict) {
    // Cached paths are stored under the name asked for but were found through the old renames, so
    // they would go on answering with the old files.
    m_fullPathCache.clear();
    m_filenameLookupDict = filenameLookupDict;
}

std::string FileUtils::fullPathFromRelativeFile(const std::string& filename, const std::string& relativeFile) {
    // Without a slash rfind gives npos, and npos + 1 wraps to 0, so the folder is empty: "a.plist"
    // and "b.png" give "b.png", "ui/a.plist" and "b.png" give "ui/b.png".
    std::string result = relativeFile.substr(0, relativeFile.rfind('/') + 1) + getNewFilename(filename);
    const std::string roots[] = {plat::Bundle::main().bundlePath().string(), getWritablePath()};
    for (const auto& root : roots) {
        if (staysUnder(root, relativeFile)) {
            return staysUnder(root, result) ? result : std::string();
        }
    }
    // For a relative relativeFile the empty root is the limit: "ui/a.plist" with "../../x" makes
    // "ui/../../x", which normalises to "../x" and is answered with an empty string.
    if (!isAbsolutePath(relativeFile) && !staysUnder("", result)) {
        return {};
    }
    return result;
}

void FileUtils::setSearchResolutionsOrder(const std::vector<std::string>& searchResolutionsOrder) {
    m_fullPathCache.clear();
    fillList(m_searchResolutionsOrderArray, searchResolutionsOrder, withTrailingSlash, "");
}

void FileUtils::addSearchResolutionsOrder(const std::string& order, bool front) {
    insertAt(m_searchResolutionsOrderArray, withTrailingSlash(order), front);
}

const std::vector<std::string>& FileUtils::getSearchResolutionsOrder() const {
    return m_searchResolutionsOrderArray;
}

void FileUtils::setSearchPaths(const std::vector<std::string>& searchPaths) {
    m_fullPathCache.clear();
    // Relative paths are placed under the default root and absolute ones kept. With an empty
    // default root, "res" and "/tmp/x" become "res/" and "/tmp/x/", followed by the fallback "".
    auto make = [this](const std::string& path) {
        return withTrailingSlash(isAbsolutePath(path) ? path : m_defaultResRootPath + path);
    };
    fillList(m_searchPathArray, searchPaths, make, m_defaultResRootPath);
}

void FileUtils::addSearchPath(const std::string& path, bool front) {
    insertAt(m_searchPathArray, withTrailingSlash(isAbsolutePath(path) ? path : m_defaultResRootPath + path), front);
}

const std::vector<std::string>& FileUtils::getSearchPaths() const {
    return m_searchPathArray;
}

void FileUtils::setPopupNotify(bool notify) {
    s_popupNotify = notify;
}

bool FileUtils::isPopupNotify() {
    return s_popupNotify;
}

// The base class knows no file format, so this gives an empty map, on which
// loadFilenameLookupDictionaryFromFile returns without changing anything.
ValueMap FileUtils::getValueMapFromFile(const std::string&) {
    return {};
}

bool FileUtils::writeToFile(ValueMap&, const std::string&) {
    return false;
}

ValueVector FileUtils::getValueVectorFromFile(const std::string&) {
    return {};
}

}  // namespace lumo2d
