/*
 * Turns a path into bytes and passes them to the parser its suffix selects, with a context made
 * for this one load. The list of loaded paths is checked and extended before the read, and an
 * unreadable file reaches its parser as empty text.
 */
#include "engine/studio/armature/DataReaderHelper.h"

#include "engine/platform/FileUtils.h"

#include <sys/types.h>

#include <algorithm>
#include <cstdlib>

namespace lumostudio {

namespace {
DataReaderHelper* s_sharedDataReaderHelper = nullptr;
}  // namespace

DataReaderHelper* DataReaderHelper::getInstance() {
    if (s_sharedDataReaderHelper == nullptr) {
        s_sharedDataReaderHelper = new DataReaderHelper();
    }
    return s_sharedDataReaderHelper;
}

void DataReaderHelper::destroyInstance() {
    DataReaderHelper* helper = s_sharedDataReaderHelper;
    // Cleared before the release, so that the static pointer does not refer to a deleted helper.
    s_sharedDataReaderHelper = nullptr;
    if (helper != nullptr) {
        helper->release();
    }
}

void DataReaderHelper::addDataFromFile(const std::string& filePath) {
    if (std::find(m_loadedFiles.begin(), m_loadedFiles.end(), filePath) != m_loadedFiles.end()) {
        return;
    }
    m_loadedFiles.push_back(filePath);

    LoadContext context;
    context.filename = filePath;
    const size_t slash = filePath.rfind('/');
    if (slash != std::string::npos) {
        // The slash is kept: "ui/hero.xml" gives "ui/".
        context.baseDirectory = filePath.substr(0, slash + 1);
    }
    const size_t dot = filePath.rfind('.');
    const std::string suffix = dot == std::string::npos ? std::string() : filePath.substr(dot);

    std::string content;
    if (lumo2d::FileUtils* files = lumo2d::FileUtils::getInstance()) {
        const std::string fullPath = files->fullPathForFilename(filePath);
        std::lock_guard<std::mutex> lock(m_fileReadMutex);
        ssize_t size = 0;
        unsigned char* bytes = files->getFileData(fullPath, suffix == ".uib" ? "rb" : "r", &size);
        if (bytes != nullptr) {
            // A negative size counts as zero, since the cast would turn it into a huge length.
            content.assign(reinterpret_cast<const char*>(bytes), static_cast<size_t>(std::max<ssize_t>(size, 0)));
            std::free(bytes);
        }
    }

    if (suffix == ".xml") {
        addDataFromXml(content, context);
    } else if (suffix == ".json" || suffix == ".ExportJson") {
        addDataFromJson(content, context);
    } else if (suffix == ".uib") {
        addDataFromBinary(content, context);
    }
}

void DataReaderHelper::removeConfigFile(const std::string& filePath) {
    auto last = std::find(m_loadedFiles.rbegin(), m_loadedFiles.rend(), filePath);
    if (last != m_loadedFiles.rend()) {
        // A reverse iterator's base() lies one element after it, so stepping on once first makes
        // base() the found element.
        m_loadedFiles.erase(std::next(last).base());
    }
}

}  // namespace lumostudio
