/*
 * Keeps an in-memory index of an archive's members and finds them by a linear search over full
 * names without the pack's prefix. Callers then read the bytes through GetReader.
 */
#include "game3d/io/CPackTar.h"

#include "game3d/io/CDirectory.h"

#include <cstring>

namespace Hollo3D {

CPackTar::CPackTar(std::unique_ptr<CIObasic> reader, const char* prefix)
    : m_pReader(std::move(reader)), m_strPrefix(prefix != nullptr ? prefix : "") {}

// The index goes before the archive reader.
CPackTar::~CPackTar() {
    m_vecHeader.clear();
    m_pReader.reset();
}

void CPackTar::AddEntry(const char* name, uint32_t offset, uint32_t size) {
    auto entry = std::make_unique<tagHeaderFile>();
    std::memset(entry->name, 0, sizeof entry->name);
    if (name != nullptr) {
        // Copying at most 99 characters into the zeroed array keeps the terminator.
        std::strncpy(entry->name, name, sizeof entry->name - 1);
    }
    entry->offset = offset;
    entry->size = size;
    m_vecHeader.push_back(std::move(entry));
}

const tagHeaderFile* CPackTar::Find(const char* name) const {
    if (m_pReader == nullptr || name == nullptr || m_vecHeader.empty()) {
        return nullptr;
    }
    std::string member = CDirectory::GetFullname(name);
    // With prefix "data" and current directory "data/ui", "a.png" becomes "data/ui/a.png" and is
    // looked up as "ui/a.png".
    CDirectory::TrimPrefixDir(member, m_strPrefix.c_str());
    for (const auto& entry : m_vecHeader) {
        if (member == entry->name) {
            return entry.get();
        }
    }
    return nullptr;
}

CPackTar*& LoaderPack() {
    static CPackTar* pack = nullptr;
    return pack;
}

}  // namespace Hollo3D
