#pragma once
// A rectangle of the view tree: frame in its superview's coordinates, bounds in its own, ordered
// subviews (the last on top), a tag, hidden, alpha and a background colour. The frame is derived
// from the centre and the bounds, so changing the bounds' size keeps the centre where it was.
//
// A view holds its subviews and knows its superview weakly. Views live on the main thread: the
// operations that change or walk the tree throw ProgrammingError on another thread.

#include "platform/graphics/Color.h"
#include "platform/ui/Geometry.h"

#include <memory>
#include <optional>
#include <vector>

namespace plat::ui {

class Window;

class View : public std::enable_shared_from_this<View> {
public:
    static std::shared_ptr<View> create(const Rect& frame = {});

    // Use create() (or plat::ui::create<T>()) so that init() runs.
    explicit View(const Rect& frame = {});
    virtual ~View();
    View(const View&) = delete;
    View& operator=(const View&) = delete;

    // Second step of creation; subclasses call their superclass's first.
    virtual void init() {}

    Rect frame() const;
    void setFrame(const Rect& frame);
    const Rect& bounds() const { return m_bounds; }
    void setBounds(const Rect& bounds);
    const Point& center() const { return m_center; }
    void setCenter(const Point& center);

    std::shared_ptr<View> superview() const;
    const std::vector<std::shared_ptr<View>>& subviews() const;
    // Moves the view from its old superview, if any, to the top of this one.
    void addSubview(const std::shared_ptr<View>& view);
    // The index is clamped to the number of subviews.
    void insertSubview(const std::shared_ptr<View>& view, long index);
    void removeFromSuperview();
    // The window at the root of this view's tree, or null when the tree has none.
    virtual std::shared_ptr<Window> window() const;

    long tag() const { return m_tag; }
    void setTag(long tag);
    // This view or the first descendant, depth first, with the tag.
    std::shared_ptr<View> viewWithTag(long tag);

    bool isHidden() const { return m_hidden; }
    void setHidden(bool hidden);
    double alpha() const { return m_alpha; }
    void setAlpha(double alpha);
    const std::optional<Color>& backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(std::optional<Color> color);

private:
    void assignFrame(const Rect& frame);
    void detach();

    Point m_center;
    Rect m_bounds;
    std::weak_ptr<View> m_superview;
    std::vector<std::shared_ptr<View>> m_subviews;
    long m_tag = 0;
    bool m_hidden = false;
    double m_alpha = 1.0;
    std::optional<Color> m_backgroundColor;  // none: clear
};

}  // namespace plat::ui
