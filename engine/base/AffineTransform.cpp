/*
 * Applies, combines and inverts 2D affine transforms, and maps points and rects of the plane z = 0
 * through 4x4 matrices. The convention throughout is x' = a*x + c*y + tx and y' = b*x + d*y + ty.
 * Both rect functions hand their point mapping to one helper, so a turned rect comes back as its
 * upright bounding box.
 */
#include "engine/base/AffineTransform.h"

#include <algorithm>
#include <cmath>

namespace lumo2d {

namespace {

// The extremes of the four corners of rect after map.
template <typename Map>
Rect boundingRect(const Rect& rect, Map map) {
    const float left = rect.getMinX();
    const float right = rect.getMaxX();
    const float bottom = rect.getMinY();
    const float top = rect.getMaxY();
    const Vec2 corners[] = {map(Vec2(left, bottom)), map(Vec2(right, bottom)), map(Vec2(left, top)),
                            map(Vec2(right, top))};
    // Starts from a real corner, not from 0, which would stretch the box to the origin.
    float minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
    for (const Vec2& p : corners) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    return Rect(minX, minY, maxX - minX, maxY - minY);
}

}  // namespace

Vec2 pointApplyAffineTransform(const Vec2& point, const AffineTransform& t) {
    // Computed in double and rounded to float once, at the end.
    const double x = point.x;
    const double y = point.y;
    return Vec2(static_cast<float>(static_cast<double>(t.a) * x + static_cast<double>(t.c) * y + t.tx),
                static_cast<float>(static_cast<double>(t.b) * x + static_cast<double>(t.d) * y + t.ty));
}

Rect rectApplyAffineTransform(const Rect& rect, const AffineTransform& t) {
    return boundingRect(rect, [&t](const Vec2& p) { return pointApplyAffineTransform(p, t); });
}

Vec2 pointApplyTransform(const Vec2& point, const Mat4& m) {
    Vec3 v(point.x, point.y, 0.0f);
    m.transformPoint(&v);
    return Vec2(v.x, v.y);
}

Rect rectApplyTransform(const Rect& rect, const Mat4& m) {
    return boundingRect(rect, [&m](const Vec2& p) { return pointApplyTransform(p, m); });
}

// The move happens before t, so t scales and turns it: with a = d = 2, moving by 5 adds 10 to tx.
AffineTransform affineTransformTranslate(const AffineTransform& t, float tx, float ty) {
    return {t.a, t.b, t.c, t.d, (t.a * tx + t.tx) + t.c * ty, (t.b * tx + t.ty) + t.d * ty};
}

// Turns by angle, in radians, before t applies; the translation therefore stays as it is.
AffineTransform affineTransformRotate(const AffineTransform& t, float angle) {
    const float s = std::sin(angle);
    const float c0 = std::cos(angle);
    return {c0 * t.a + s * t.c, c0 * t.b + s * t.d, c0 * t.c - s * t.a, c0 * t.d - s * t.b, t.tx, t.ty};
}

// The result applies t1 first and t2 second, so swapping the arguments generally changes it.
AffineTransform affineTransformConcat(const AffineTransform& t1, const AffineTransform& t2) {
    return {t1.a * t2.a + t1.b * t2.c,
            t1.a * t2.b + t1.b * t2.d,
            t1.c * t2.a + t1.d * t2.c,
            t1.c * t2.b + t1.d * t2.d,
            t2.tx + (t1.tx * t2.a + t1.ty * t2.c),
            t1.tx * t2.b + t1.ty * t2.d + t2.ty};
}

AffineTransform affineTransformInvert(const AffineTransform& t) {
    // Needs a non-zero determinant. For a scale of 2 with tx = 6, k is 0.25, giving a scale of 0.5
    // and tx = -3.
    const float k = 1.0f / (t.a * t.d - t.b * t.c);
    return {t.d * k, -t.b * k, -t.c * k, t.a * k, k * (t.c * t.ty - t.d * t.tx), k * (t.b * t.tx - t.a * t.ty)};
}

Mat4 transformConcat(const Mat4& t1, const Mat4& t2) {
    return t1 * t2;
}

}  // namespace lumo2d
