#pragma once
// One 2D key frame: position offset (pixels), scale, post-scale, colour with alpha (0..1) and
// rotation (radians). A new key changes nothing.

namespace Hollo3D {

struct CAnimKey2D {
    float x = 0.0f;
    float y = 0.0f;
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    float postScaleX = 1.0f;
    float postScaleY = 1.0f;
    float r = 1.0f;
    float g = 1.0f;
    float b = 1.0f;
    float a = 1.0f;
    float rot = 0.0f;
};

// out = a + (b - a) * t for every field, rotation without wrapping; t = 0 copies a and t = 1
// copies b without reading the other.
void LerpKey2D(CAnimKey2D& out, const CAnimKey2D& a, const CAnimKey2D& b, float t);

}  // namespace Hollo3D
