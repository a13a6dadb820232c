#pragma once
// The 2D affine transform: (x, y) maps to (a*x + c*y + tx, b*x + d*y + ty). Also the functions
// that apply a transform or a Mat4 to points and rectangles. Degenerate transforms are not
// detected: inverting a singular one gives infinities or NaNs.

#include "engine/base/Mat4.h"
#include "engine/base/Rect.h"
#include "engine/base/Vec2.h"

namespace lumo2d {

struct AffineTransform {
    float a = 1.0f;
    float b = 0.0f;
    float c = 0.0f;
    float d = 1.0f;
    float tx = 0.0f;
    float ty = 0.0f;
};

Vec2 pointApplyAffineTransform(const Vec2& point, const AffineTransform& t);
// The bounding rectangle of the four transformed corners.
Rect rectApplyAffineTransform(const Rect& rect, const AffineTransform& t);
Vec2 pointApplyTransform(const Vec2& point, const Mat4& m);
Rect rectApplyTransform(const Rect& rect, const Mat4& m);

// Translation and rotation happen before t.
AffineTransform affineTransformTranslate(const AffineTransform& t, float tx, float ty);
AffineTransform affineTransformRotate(const AffineTransform& t, float angle);
// t1 first, then t2.
AffineTransform affineTransformConcat(const AffineTransform& t1, const AffineTransform& t2);
AffineTransform affineTransformInvert(const AffineTransform& t);
// The 2D part of a matrix: a = m[0], b = m[1], c = m[4], d = m[5], tx = m[12], ty = m[13].
inline AffineTransform affineTransformFromMat4(const Mat4& m) {
    return {m.m[0], m.m[1], m.m[4], m.m[5], m.m[12], m.m[13]};
}
// t1 x t2: for column vectors t2 applies first, the opposite of affineTransformConcat.
Mat4 transformConcat(const Mat4& t1, const Mat4& t2);

}  // namespace lumo2d
