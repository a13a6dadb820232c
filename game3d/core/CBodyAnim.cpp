/*
 * Turns elapsed time into a fractional key index inside one clip. SetAnim leads to PlayClip and
 * that to ResetAnim, which rewinds and runs a step of zero seconds; Update then advances the
 * index. The frame flag is the only signal to the derived body that its key is out of date.
 */
#include "game3d/core/CBodyAnim.h"

#include "game3d/core/CAnimClipSet.h"

#include <cmath>
#include <cstdlib>

namespace Hollo3D {

void CBodyAnim::Update(double seconds) {
    if (m_fFPS <= 0.0f) {
        return;
    }
    m_dClipTime += seconds;
    if (m_pAnimSet == nullptr || m_nClip < 0 || m_nClip >= static_cast<int32_t>(m_pAnimSet->GetClips().size())) {
        return;
    }
    const CAnimClip& clip = m_pAnimSet->GetClips()[static_cast<size_t>(m_nClip)];
    const int count = std::abs(clip.m_nCount);
    double g = 0.0;
    // A clip of fewer than two keys has nothing to blend and stays on its first key.
    if (count >= 2) {
        g = m_dClipTime * m_fFPS;
        const double intervals = count - 1;
        if (clip.m_nLoop == 0) {
            g = std::min(g, intervals);
        } else {
            const double whole = std::floor(g);
            // A loop wraps on the last key, which stands for the first one again: with 5 keys
            // there are 4 intervals, so g = 9.5 becomes 1 + 0.5 = 1.5.
            g = std::fmod(whole, intervals) + (g - whole);
        }
    }
    // A negative count plays backwards: first key 10, count -5 and g = 1.5 give frame 8.5.
    const float frame = static_cast<float>(clip.m_nCount < 0 ? clip.m_nFirst - g : clip.m_nFirst + g);
    if (frame != m_fFrame) {
        m_fFrame = frame;
        SetFlag(FLAG_FRAME_CHANGED);
    }
}

bool CBodyAnim::SetAnim(CAnimClipSet* set, const char* clip) {
    m_pAnimSet = set;
    if (set == nullptr) {
        return false;
    }
    m_fFPS = set->GetFPS();
    if (!PlayClip(clip)) {
        m_pAnimSet = nullptr;
        return false;
    }
    return true;
}

bool CBodyAnim::PlayClip(const char* clip) {
    if (m_pAnimSet == nullptr) {
        return false;
    }
    const int index = m_pAnimSet->FindClip(clip);
    if (index < 0) {
        return false;
    }
    m_nClip = index;
    return ResetAnim();
}

bool CBodyAnim::ResetAnim() {
    if (m_pAnimSet == nullptr || m_nClip < 0) {
        return false;
    }
    m_fFrame = static_cast<float>(m_pAnimSet->GetClips()[static_cast<size_t>(m_nClip)].m_nFirst);
    // Raised by hand because Update sees no change when the frame already equals the first key.
    // Update is virtual, so the derived body computes its key at once.
    SetFlag(FLAG_FRAME_CHANGED);
    m_dClipTime = 0.0;
    Update(0.0);
    return true;
}

}  // namespace Hollo3D
