#pragma once
// A table of 2D key frames played at one frame rate, and the named clips over it in file order.

#include "game3d/core/CAnimClip.h"
#include "game3d/core/CAnimKey2D.h"

#include <memory>
#include <vector>

namespace Hollo3D {

class CAnimClipSet {
public:
    virtual ~CAnimClipSet() = default;

    // Empties the clips and the frame count.
    virtual void ClearAnim();
    // The index of the first clip of exactly that name, or -1.
    int FindClip(const char* name) const;

    int GetFrameNum() const { return m_nFrameNum; }
    float GetFPS() const { return m_fFPS; }
    const std::vector<CAnimClip>& GetClips() const { return m_vecClip; }
    // Key i, or null outside 0 .. frame count - 1.
    const CAnimKey2D* GetKey(int i) const;

protected:
    int m_nFrameNum = 0;
    float m_fFPS = 30.0f;
    std::vector<CAnimClip> m_vecClip;
    std::unique_ptr<CAnimKey2D[]> m_pKeys;
};

}  // namespace Hollo3D
