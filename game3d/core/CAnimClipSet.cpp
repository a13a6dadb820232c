/*
 * Finds clips by name and keys by index; filling the set is left to derived classes.
 */
#include "game3d/core/CAnimClipSet.h"

#include <cstring>

namespace Hollo3D {

// The key table stays allocated; a zero count already makes GetKey return null.
void CAnimClipSet::ClearAnim() {
    m_nFrameNum = 0;
    m_vecClip.clear();
}

int CAnimClipSet::FindClip(const char* name) const {
    if (name == nullptr) {
        return -1;
    }
    for (size_t i = 0; i < m_vecClip.size(); ++i) {
        if (std::strcmp(m_vecClip[i].m_szName, name) == 0) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

const CAnimKey2D* CAnimClipSet::GetKey(int i) const {
    return i >= 0 && i < m_nFrameNum && m_pKeys != nullptr ? &m_pKeys[i] : nullptr;
}

}  // namespace Hollo3D
