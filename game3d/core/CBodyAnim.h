#pragma once
// The animated part of every body: plays one clip of an animation set at the set's frame rate.
// Update moves the clip time and, when the frame changes, stores it and raises FLAG_FRAME_CHANGED;
// the body turns the frame into its key.

#include "game3d/core/CFlag.h"

#include <cstdint>

namespace Hollo3D {

class CAnimClipSet;

class CBodyAnim : public CFlag {
public:
    virtual ~CBodyAnim() = default;

    // Nothing while the frame rate is 0 or below.
    virtual void Update(double seconds);

    // Plays the named clip of the set at the set's rate; false, with no set kept, when the set is
    // null or has no such clip.
    bool SetAnim(CAnimClipSet* set, const char* clip);
    bool PlayClip(const char* clip);
    // From the clip's first frame again; false without a set.
    bool ResetAnim();

    float m_fFPS = 30.0f;
    double m_dClipTime = 0.0;
    int32_t m_nClip = -1;
    float m_fFrame = 0.0f;
    CAnimClipSet* m_pAnimSet = nullptr;  // not owned
};

}  // namespace Hollo3D
