#pragma once
// Points, sizes and rectangles in points (CGPoint, CGSize, CGRect), edge insets and the
// scale-and-translate transform a view may carry; shared by the drawing context and the views.

#include <algorithm>

namespace plat {

struct Point {
    double x = 0;
    double y = 0;
    bool operator==(const Point&) const = default;
};

struct Size {
    double width = 0;
    double height = 0;
    bool operator==(const Size&) const = default;
};

struct Rect {
    Point origin;
    Size size;

    Rect() = default;
    Rect(Point origin, Size size) : origin(origin), size(size) {}
    Rect(double x, double y, double width, double height) : origin{x, y}, size{width, height} {}

    double x() const { return origin.x; }
    double y() const { return origin.y; }
    double width() const { return size.width; }
    double height() const { return size.height; }
    double maxX() const { return origin.x + size.width; }
    double maxY() const { return origin.y + size.height; }
    double midX() const { return origin.x + size.width / 2; }
    double midY() const { return origin.y + size.height / 2; }
    bool isEmpty() const { return size.width <= 0 || size.height <= 0; }

    // The right and bottom edges are outside, as in UIKit.
    bool contains(const Point& p) const { return p.x >= x() && p.x < maxX() && p.y >= y() && p.y < maxY(); }
    bool intersects(const Rect& other) const {
        return !isEmpty() && !other.isEmpty() && x() < other.maxX() && other.x() < maxX() && y() < other.maxY() &&
               other.y() < maxY();
    }
    Rect offsetBy(double dx, double dy) const { return Rect(x() + dx, y() + dy, width(), height()); }
    Rect unionWith(const Rect& other) const {
        if (isEmpty()) {
            return other;
        }
        if (other.isEmpty()) {
            return *this;
        }
        double left = std::min(x(), other.x());
        double top = std::min(y(), other.y());
        return Rect(left, top, std::max(maxX(), other.maxX()) - left, std::max(maxY(), other.maxY()) - top);
    }
    bool operator==(const Rect&) const = default;
};

struct EdgeInsets {
    double top = 0;
    double left = 0;
    double bottom = 0;
    double right = 0;
    bool operator==(const EdgeInsets&) const = default;
};

// Scale then translate, about the view's centre: x' = sx * x + tx, y' = sy * y + ty.
struct Transform {
    double sx = 1;
    double sy = 1;
    double tx = 0;
    double ty = 0;

    static Transform scale(double sx, double sy) { return {sx, sy, 0, 0}; }
    static Transform translation(double tx, double ty) { return {1, 1, tx, ty}; }
    bool isIdentity() const { return *this == Transform{}; }
    Point apply(const Point& p) const { return {sx * p.x + tx, sy * p.y + ty}; }
    Point invert(const Point& p) const { return {(p.x - tx) / sx, (p.y - ty) / sy}; }
    bool operator==(const Transform&) const = default;
};

}  // namespace plat
