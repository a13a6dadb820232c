/*
 * Blends two key frames field by field, with exact copies at both ends.
 */
#include "game3d/core/CAnimKey2D.h"

namespace Hollo3D {

void LerpKey2D(CAnimKey2D& out, const CAnimKey2D& a, const CAnimKey2D& b, float t) {
    if (t == 0.0f) {
        out = a;
        return;
    }
    if (t == 1.0f) {
        out = b;
        return;
    }
    auto lerp = [t](float from, float to) { return from + (to - from) * t; };
    out = CAnimKey2D{lerp(a.x, b.x),
                     lerp(a.y, b.y),
                     lerp(a.scaleX, b.scaleX),
                     lerp(a.scaleY, b.scaleY),
                     lerp(a.postScaleX, b.postScaleX),
                     lerp(a.postScaleY, b.postScaleY),
                     lerp(a.r, b.r),
                     lerp(a.g, b.g),
                     lerp(a.b, b.b),
                     lerp(a.a, b.a),
                     lerp(a.rot, b.rot)};
}

}  // namespace Hollo3D
