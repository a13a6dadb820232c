#pragma once
// A playlist entry: a file name relative to the Documents folder, and where that file lies.

#include "platform/foundation/URL.h"

#include <memory>
#include <string>

class ZKMediaPlayerFileItem {
public:
    static std::shared_ptr<ZKMediaPlayerFileItem> create(std::string fileName);
    explicit ZKMediaPlayerFileItem(std::string fileName) : m_fileName(std::move(fileName)) {}

    const std::string& fileName() const { return m_fileName; }
    void setFileName(std::string fileName) { m_fileName = std::move(fileName); }
    // "<Documents>/<fileName>".
    std::string playableFilePath() const;
    plat::URL playableFilePathURL() const;

private:
    std::string m_fileName;
};
