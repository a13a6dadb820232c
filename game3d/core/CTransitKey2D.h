#pragma once
// An image body's timed key change: from a start key to an end key along a transition curve.

#include "game3d/core/CAnimKey2D.h"
#include "game3d/core/CTransition.h"

namespace Hollo3D {

class CTransitKey2D : public CTransition {
public:
    // key = LerpKey2D(start, end, progress).
    void Apply(CAnimKey2D& key) const { LerpKey2D(key, m_keyStart, m_keyEnd, m_fProgress); }

    CAnimKey2D m_keyStart;
    CAnimKey2D m_keyEnd;
};

}  // namespace Hollo3D
