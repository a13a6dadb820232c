#pragma once
// A path of lines and cubic curves in points, with the stroke settings it is drawn with: line
// width (1), cap (butt), join (miter) and miter limit (10) until set.

#include "platform/graphics/Geometry.h"

#include <vector>

namespace plat {

enum class LineCap { Butt, Round, Square };
enum class LineJoin { Miter, Round, Bevel };

class BezierPath {
public:
    struct Element {
        enum class Type { MoveTo, LineTo, CurveTo, Close };
        Type type;
        Point points[3];  // MoveTo and LineTo: [0]; CurveTo: the two control points, then the end
    };

    static BezierPath bezierPathWithRect(const Rect& rect);
    static BezierPath bezierPathWithOvalInRect(const Rect& rect);
    static BezierPath bezierPathWithRoundedRect(const Rect& rect, double cornerRadius);

    void moveToPoint(const Point& point);
    void addLineToPoint(const Point& point);
    void addCurveToPoint(const Point& point, const Point& controlPoint1, const Point& controlPoint2);
    void closePath();
    void appendPath(const BezierPath& path);
    void removeAllPoints() { m_elements.clear(); }

    bool isEmpty() const { return m_elements.empty(); }
    const std::vector<Element>& elements() const { return m_elements; }
    // The smallest rectangle holding every point, control points included.
    Rect bounds() const;

    double lineWidth() const { return m_lineWidth; }
    void setLineWidth(double width) { m_lineWidth = width; }
    LineCap lineCapStyle() const { return m_lineCap; }
    void setLineCapStyle(LineCap cap) { m_lineCap = cap; }
    LineJoin lineJoinStyle() const { return m_lineJoin; }
    void setLineJoinStyle(LineJoin join) { m_lineJoin = join; }
    double miterLimit() const { return m_miterLimit; }
    void setMiterLimit(double limit) { m_miterLimit = limit; }

private:
    std::vector<Element> m_elements;
    double m_lineWidth = 1;
    LineCap m_lineCap = LineCap::Butt;
    LineJoin m_lineJoin = LineJoin::Miter;
    double m_miterLimit = 10;
};

}  // namespace plat
