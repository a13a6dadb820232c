#pragma once
// A pack: one archive holding many resource files, found by name through an index so that a load
// never touches the file system for a member. Names are made full with the engine's path rule and
// looked up without the pack's prefix, exactly and case-sensitively. A name the pack does not hold
// is read from disk by the caller. Opening an archive is not part of the engine: the index is
// filled by whoever builds the pack.

#include "game3d/io/CIObasic.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Hollo3D {

// One member of the archive.
struct tagHeaderFile {
    char name[100];   // relative to the pack prefix, '/' separated, zero-terminated
    uint32_t offset;  // of the member's data in the archive
    uint32_t size;
};

class CPackTar {
public:
    CPackTar(std::unique_ptr<CIObasic> reader, const char* prefix);
    ~CPackTar();
    CPackTar(const CPackTar&) = delete;
    CPackTar& operator=(const CPackTar&) = delete;

    // Adds a member to the index; the name is cut to 99 characters.
    void AddEntry(const char* name, uint32_t offset, uint32_t size);
    // The first member of that name, or null.
    const tagHeaderFile* Find(const char* name) const;
    CIObasic* GetReader() const { return m_pReader.get(); }

private:
    std::unique_ptr<CIObasic> m_pReader;  // the archive; null when none is open
    std::string m_strPrefix;
    std::vector<std::unique_ptr<tagHeaderFile>> m_vecHeader;
};

// The pack the texture loader reads through; null while no pack is open (the loaders then read
// from disk). Not owned.
CPackTar*& LoaderPack();

}  // namespace Hollo3D
