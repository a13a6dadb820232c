/*
 * Builds outlines as a flat list of move, line, curve and close elements. The shape factories use
 * the same append methods that callers do, so their results can be extended or joined like any
 * other path. The order of elements is the shape: each line or curve starts where the element
 * before it ended.
 */
#include "platform/graphics/BezierPath.h"

#include <algorithm>
#include <cmath>

namespace plat {

namespace {

// How far along a quarter circle's tangent the cubic control points sit.
constexpr double kQuarterArc = 0.5522847498;

}  // namespace

BezierPath BezierPath::bezierPathWithRect(const Rect& rect) {
    BezierPath path;
    path.moveToPoint(rect.origin);
    path.addLineToPoint({rect.maxX(), rect.y()});
    path.addLineToPoint({rect.maxX(), rect.maxY()});
    path.addLineToPoint({rect.x(), rect.maxY()});
    // Closing draws the fourth side, back to the rectangle's origin.
    path.closePath();
    return path;
}

// Draws four cubics, one per quadrant, starting at the middle of the right edge. Control points
// lie on the tangents at the joins, so the quarters meet smoothly. For a 100 by 50 rectangle at 0,
// 0, kx is about 27.6 and ky 13.8: the first curve runs from (100, 25) to (50, 50) with controls
// (100, 38.8) and (77.6, 50).
BezierPath BezierPath::bezierPathWithOvalInRect(const Rect& rect) {
    const double rx = rect.width() / 2;
    const double ry = rect.height() / 2;
    const double cx = rect.midX();
    const double cy = rect.midY();
    const double kx = rx * kQuarterArc;
    const double ky = ry * kQuarterArc;
    BezierPath path;
    path.moveToPoint({cx + rx, cy});
    path.addCurveToPoint({cx, cy + ry}, {cx + rx, cy + ky}, {cx + kx, cy + ry});
    path.addCurveToPoint({cx - rx, cy}, {cx - kx, cy + ry}, {cx - rx, cy + ky});
    path.addCurveToPoint({cx, cy - ry}, {cx - rx, cy - ky}, {cx - kx, cy - ry});
    path.addCurveToPoint({cx + rx, cy}, {cx + kx, cy - ry}, {cx + rx, cy - ky});
    path.closePath();
    return path;
}

BezierPath BezierPath::bezierPathWithRoundedRect(const Rect& rect, double cornerRadius) {
    // Half the shorter side is the most two corners can share: radius 30 on a 100 by 40 rectangle
    // becomes 20. A negative radius becomes 0 and gives the plain rectangle.
    const double r = std::clamp(cornerRadius, 0.0, std::min(rect.width(), rect.height()) / 2);
    if (r <= 0) {
        return bezierPathWithRect(rect);
    }
    // Measured from the corner, not from the end of the arc: for r = 20, k is about 8.95, which
    // puts the control point 11.05 along the tangent.
    const double k = r * (1 - kQuarterArc);
    const double left = rect.x();
    const double top = rect.y();
    const double right = rect.maxX();
    const double bottom = rect.maxY();
    BezierPath path;
    path.moveToPoint({left + r, top});
    path.addLineToPoint({right - r, top});
    path.addCurveToPoint({right, top + r}, {right - k, top}, {right, top + k});
    path.addLineToPoint({right, bottom - r});
    path.addCurveToPoint({right - r, bottom}, {right, bottom - k}, {right - k, bottom});
    path.addLineToPoint({left + r, bottom});
    path.addCurveToPoint({left, bottom - r}, {left + k, bottom}, {left, bottom - k});
    path.addLineToPoint({left, top + r});
    path.addCurveToPoint({left + r, top}, {left, top + k}, {left + k, top});
    path.closePath();
    return path;
}

void BezierPath::moveToPoint(const Point& point) {
    m_elements.push_back({Element::Type::MoveTo, {point}});
}

void BezierPath::addLineToPoint(const Point& point) {
    m_elements.push_back({Element::Type::LineTo, {point}});
}

void BezierPath::addCurveToPoint(const Point& point, const Point& controlPoint1, const Point& controlPoint2) {
    // The end point is stored last, after both controls, unlike the parameter order.
    m_elements.push_back({Element::Type::CurveTo, {controlPoint1, controlPoint2, point}});
}

void BezierPath::closePath() {
    m_elements.push_back({Element::Type::Close, {}});
}

void BezierPath::appendPath(const BezierPath& path) {
    // Elements are copied as they stand, with no line added to connect the two paths.
    m_elements.insert(m_elements.end(), path.m_elements.begin(), path.m_elements.end());
}

// Control points count too, so the box surely holds the curve but can be larger than it. A path
// without points gives a zero rectangle at 0, 0.
Rect BezierPath::bounds() const {
    bool any = false;
    double left = 0, top = 0, right = 0, bottom = 0;
    for (const Element& element : m_elements) {
        const int count = element.type == Element::Type::CurveTo ? 3 : element.type == Element::Type::Close ? 0 : 1;
        for (int i = 0; i < count; ++i) {
            const Point& p = element.points[i];
            // The first point sets all four edges; starting from the zeros would pull 0, 0 into
            // the box.
            left = any ? std::min(left, p.x) : p.x;
            top = any ? std::min(top, p.y) : p.y;
            right = any ? std::max(right, p.x) : p.x;
            bottom = any ? std::max(bottom, p.y) : p.y;
            any = true;
        }
    }
    return Rect(left, top, right - left, bottom - top);
}

}  // namespace plat
