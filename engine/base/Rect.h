#pragma once
// An origin (the corner with the smallest coordinates) and a size; edges count as inside.
// A negative size is not rejected.

#include "engine/base/Size.h"
#include "engine/base/Vec2.h"

namespace lumo2d {

class Rect {
public:
    Vec2 origin;
    Size size;

    static const Rect ZERO;

    constexpr Rect() = default;
    constexpr Rect(float x, float y, float width, float height) : origin(x, y), size(width, height) {}

    void setRect(float x, float y, float width, float height) {
        origin.set(x, y);
        size.setSize(width, height);
    }

    float getMinX() const { return origin.x; }
    float getMaxX() const { return origin.x + size.width; }
    float getMinY() const { return origin.y; }
    float getMaxY() const { return origin.y + size.height; }

    bool equals(const Rect& r) const { return origin.equals(r.origin) && size.equals(r.size); }
    bool containsPoint(const Vec2& p) const {
        return p.x >= getMinX() && p.x <= getMaxX() && p.y >= getMinY() && p.y <= getMaxY();
    }
};

inline constexpr Rect Rect::ZERO{};

}  // namespace lumo2d
