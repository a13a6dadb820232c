/*
 * Finds a texture in the shared cache by its trimmed path, or loads it and adds it there when the
 * load succeeds.
 */
#include "game3d/core/LoadTextureCached.h"

#include "game3d/core/CAppEngine.h"
#include "game3d/core/CTexture.h"
#include "game3d/core/CacheLists.h"
#include "game3d/core/IResourceManager.h"
#include "game3d/io/CDirectory.h"

#include <string>

namespace Hollo3D {

CTexture* LoadTextureCached(const char* name, bool clamp, bool mipmap) {
    const std::string fullName = CDirectory::GetFullname(name);
    std::string cacheName = fullName;
    if (CAppEngine::m_pResource != nullptr) {
        CDirectory::TrimPrefixDir(cacheName, CAppEngine::m_pResource->GetResourceDir());
    }
    // The key leaves out clamp and mipmap, so a hit keeps the settings of the first load.
    if (CCache* found = FindCache(TextureCache(), cacheName)) {
        return static_cast<CTexture*>(found);
    }
    // Loading uses the untrimmed path.
    CTexture* texture = CTexture::LoadFile(fullName.c_str(), clamp, mipmap);
    if (texture != nullptr) {
        texture->m_strName = cacheName;
        TextureCache().push_back(texture);
    }
    return texture;
}

}  // namespace Hollo3D
