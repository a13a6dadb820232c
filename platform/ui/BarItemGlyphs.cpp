/*
 * Decides how a bar button item looks and how much room it takes. A system item has at most one of
 * a title and a glyph: systemItemTitle() and hasSystemItemGlyph() tell which, and
 * paintSystemItemGlyph() draws the glyph through a Glyph helper that maps a small grid into the
 * target rectangle. barItemWidth() picks its font by the same test as the painting code, so the
 * measured and the drawn title agree. barItemChangeHandler() stands apart from the drawing and
 * returns a callback that marks a bar for redrawing and layout.
 */
#include "platform/ui/BarItemGlyphs.h"

#include "platform/core/DispatchQueue.h"
#include "platform/core/RunLoop.h"
#include "platform/foundation/Localized.h"
#include "platform/graphics/BezierPath.h"
#include "platform/ui/Font.h"
#include "platform/ui/View.h"

#include <algorithm>
#include <initializer_list>

namespace plat::ui {

namespace {

constexpr double kGlyphSize = 22;
constexpr double kTitlePadding = 16;

// Glyphs are drawn on a 22-point grid whose origin is the glyph's top left.
class Glyph {
public:
    // Centres the grid without scaling or clipping: in a 44 by 30 rectangle at the origin it
    // starts at (11, 4), and in a rectangle smaller than 22 points the glyph sticks out. The
    // colours stay set on the context, so the caller has to save and restore its state around the
    // glyph.
    Glyph(GraphicsContext& context, const Rect& rect, const Color& color)
        : m_context(context), m_x(rect.midX() - kGlyphSize / 2), m_y(rect.midY() - kGlyphSize / 2) {
        context.setFillColor(color);
        context.setStrokeColor(color);
    }
    // Maps grid coordinates to the context's. A path handed to stroke() must be built with this,
    // while the other methods take plain grid values and add the offset themselves; doing both
    // would shift the shape twice.
    Point at(double x, double y) const { return {m_x + x, m_y + y}; }

    void fillPolygon(std::initializer_list<Point> points) { m_context.fillPath(polygon(points, true)); }
    void strokeLines(std::initializer_list<Point> points, double width = 2, bool closed = false) {
        BezierPath path = polygon(points, closed);
        stroke(path, width);
    }
    // Round caps and joins reach half the line width past the points, so the glyphs keep their
    // ends away from the grid's edge: at width 2, a line ending at y = 1 is painted up to y = 0.
    void stroke(BezierPath& path, double width = 2) {
        path.setLineWidth(width);
        path.setLineCapStyle(LineCap::Round);
        path.setLineJoinStyle(LineJoin::Round);
        m_context.strokePath(path);
    }
    void strokeOval(double x, double y, double w, double h, double width = 2) {
        BezierPath oval = BezierPath::bezierPathWithOvalInRect(Rect(m_x + x, m_y + y, w, h));
        stroke(oval, width);
    }
    void fillRect(double x, double y, double w, double h) { m_context.fillRect(Rect(m_x + x, m_y + y, w, h)); }

private:
    BezierPath polygon(std::initializer_list<Point> points, bool closed) const {
        BezierPath path;
        bool first = true;
        for (const Point& p : points) {
            if (first) {
                path.moveToPoint(at(p.x, p.y));
                first = false;
            } else {
                path.addLineToPoint(at(p.x, p.y));
            }
        }
        if (closed) {
            path.closePath();
        }
        return path;
    }

    GraphicsContext& m_context;
    double m_x;
    double m_y;
};

}  // namespace

std::string systemItemTitle(BarButtonSystemItem item) {
    switch (item) {
        case BarButtonSystemItem::Done:
            return localized("Done");
        case BarButtonSystemItem::Cancel:
            return localized("Cancel");
        case BarButtonSystemItem::Edit:
            return localized("Edit");
        case BarButtonSystemItem::Save:
            return localized("Save");
        case BarButtonSystemItem::Undo:
            return localized("Undo");
        case BarButtonSystemItem::Redo:
            return localized("Redo");
        case BarButtonSystemItem::Add:
            return "+";
        default:
            return {};
    }
}

// Must list the same items as the cases of paintSystemItemGlyph(). An item listed here without a
// case there would show nothing, because paintItem() returns after the glyph and does not go on to
// a title.
bool hasSystemItemGlyph(BarButtonSystemItem item) {
    switch (item) {
        case BarButtonSystemItem::Compose:
        case BarButtonSystemItem::Reply:
        case BarButtonSystemItem::Action:
        case BarButtonSystemItem::Organize:
        case BarButtonSystemItem::Bookmarks:
        case BarButtonSystemItem::Search:
        case BarButtonSystemItem::Refresh:
        case BarButtonSystemItem::Stop:
        case BarButtonSystemItem::Camera:
        case BarButtonSystemItem::Trash:
        case BarButtonSystemItem::Play:
        case BarButtonSystemItem::Pause:
        case BarButtonSystemItem::Rewind:
        case BarButtonSystemItem::FastForward:
        case BarButtonSystemItem::PageCurl:
            return true;
        default:
            return false;
    }
}

void paintSystemItemGlyph(GraphicsContext& context, BarButtonSystemItem item, const Rect& rect, const Color& color) {
    // Saved before the Glyph is made, because its constructor already changes the fill and stroke
    // colours.
    context.saveGState();
    Glyph g(context, rect, color);
    switch (item) {
        case BarButtonSystemItem::Camera:
            g.strokeLines({{1, 7}, {6, 7}, {8, 4}, {14, 4}, {16, 7}, {21, 7}, {21, 19}, {1, 19}}, 1.8, true);
            // The oval is a circle of diameter 8 around (11, 13), inside the closed outline.
            g.strokeOval(7, 9, 8, 8, 1.8);
            break;
        case BarButtonSystemItem::Play:
            g.fillPolygon({{5, 3}, {19, 11}, {5, 19}});
            break;
        case BarButtonSystemItem::Pause:
            g.fillRect(5, 3, 4, 16);
            g.fillRect(13, 3, 4, 16);
            break;
        case BarButtonSystemItem::Rewind:
            // The left triangle's base and the right one's tip share x = 11, so the two arrows
            // touch without overlapping.
            g.fillPolygon({{11, 4}, {1, 11}, {11, 18}});
            g.fillPolygon({{21, 4}, {11, 11}, {21, 18}});
            break;
        case BarButtonSystemItem::FastForward:
            g.fillPolygon({{1, 4}, {11, 11}, {1, 18}});
            g.fillPolygon({{11, 4}, {21, 11}, {11, 18}});
            break;
        case BarButtonSystemItem::Stop:
            g.strokeLines({{4, 4}, {18, 18}}, 2.5);
            g.strokeLines({{18, 4}, {4, 18}}, 2.5);
            break;
        case BarButtonSystemItem::Refresh: {
            // Three quarters of a circle, clockwise from the left, with the arrow at its end.
            constexpr double k = 0.5523 * 8;
            // The circle has its centre at (11, 12) and a radius of 8. Each curve covers a
            // quarter, with control points k = 4.4184 from its ends along the tangents, the usual
            // distance for a cubic curve to pass for a circular arc.
            BezierPath arc;
            arc.moveToPoint(g.at(3, 12));
            arc.addCurveToPoint(g.at(11, 4), g.at(3, 12 - k), g.at(11 - k, 4));
            arc.addCurveToPoint(g.at(19, 12), g.at(11 + k, 4), g.at(19, 12 - k));
            arc.addCurveToPoint(g.at(11, 20), g.at(19, 12 + k), g.at(11 + k, 20));
            g.stroke(arc);
            g.fillPolygon({{0, 11}, {3, 6}, {7, 11}});
            break;
        }
        case BarButtonSystemItem::Reply: {
            g.fillPolygon({{1, 9}, {9, 3}, {9, 15}});
            BezierPath tail;
            tail.moveToPoint(g.at(9, 9));
            tail.addCurveToPoint(g.at(21, 19), g.at(16, 9), g.at(21, 12));
            g.stroke(tail, 2.5);
            break;
        }
        case BarButtonSystemItem::Action:
            g.strokeLines({{7, 8}, {3, 8}, {3, 21}, {19, 21}, {19, 8}, {15, 8}});
            g.strokeLines({{11, 14}, {11, 1}});
            g.strokeLines({{7, 5}, {11, 1}, {15, 5}});
            break;
        case BarButtonSystemItem::Search:
            g.strokeOval(2, 2, 13, 13);
            g.strokeLines({{13, 13}, {20, 20}}, 2.5);
            break;
        case BarButtonSystemItem::Trash:
            g.strokeLines({{3, 5}, {19, 5}});
            g.strokeLines({{8, 5}, {8, 2}, {14, 2}, {14, 5}});
            g.strokeLines({{5, 5}, {6, 21}, {16, 21}, {17, 5}});
            break;
        case BarButtonSystemItem::Compose:
            g.strokeLines({{12, 3}, {3, 3}, {3, 19}, {19, 19}, {19, 10}});
            g.strokeLines({{9, 13}, {20, 2}});
            break;
        case BarButtonSystemItem::Organize:
            g.strokeLines({{2, 5}, {9, 5}, {11, 8}, {20, 8}, {20, 19}, {2, 19}}, 2, true);
            break;
        case BarButtonSystemItem::Bookmarks:
            g.strokeLines({{4, 2}, {18, 2}, {18, 20}, {4, 20}}, 2, true);
            g.fillPolygon({{8, 2}, {14, 2}, {14, 11}, {11, 8}, {8, 11}});
            break;
        case BarButtonSystemItem::PageCurl:
            g.strokeLines({{3, 2}, {19, 2}, {19, 14}, {13, 20}, {3, 20}}, 2, true);
            g.strokeLines({{19, 14}, {13, 14}, {13, 20}});
            break;
        default:
            break;
    }
    context.restoreGState();
}

double barItemWidth(const BarButtonItem& item, double minimum) {
    // A width set on the item wins even when it is below the minimum; zero or less counts as not
    // set.
    if (item.width() > 0) {
        return item.width();
    }
    // Images and custom views get the minimum whatever their own size; only text widens an item.
    if (item.image() || item.customView()) {
        return minimum;
    }
    const std::string title = item.title().empty() ? systemItemTitle(item.systemItem()) : item.title();
    if (title.empty()) {
        return minimum;
    }
    // The same test as in paintItem(). If the two differed, the text would be measured in one font
    // and drawn in another.
    const bool bold = item.style() == BarButtonItemStyle::Done || item.systemItem() == BarButtonSystemItem::Done;
    const double text =
        GraphicsContext::sizeOfText(title, bold ? Font::boldSystemFontOfSize(17) : Font::systemFontOfSize(17)).width;
    // The padding is the total for both sides. With a minimum of 44, a text 20 wide gives max(44,
    // 36) = 44, and one 50 wide gives 66.
    return std::max(minimum, text + kTitlePadding);
}

std::function<void()> barItemChangeHandler(std::weak_ptr<View> bar) {
    // Holds the bar weakly, so an item that keeps this handler does not keep the bar alive.
    return [bar = std::move(bar)] {
        // The weak pointer is locked only when this runs, so a bar that went away while the call
        // was queued is skipped. The lambda has its own copy of the pointer because a queued call
        // can outlive the handler.
        auto redraw = [bar] {
            if (auto shown = bar.lock()) {
                shown->setNeedsDisplay();
                shown->setNeedsLayout();
            }
        };
        if (RunLoop::isMainThread()) {
            redraw();
        } else {
            DispatchQueue::main().async(redraw);
        }
    };
}

}  // namespace plat::ui
