#pragma once
// Segments of equal width, each a title or a picture (a picture is shown instead of the title); a
// tap selects one and sends value-changed. The selected index is -1 when none is selected; a
// momentary control selects none after the tap.

#include "platform/graphics/Image.h"
#include "platform/ui/Control.h"

#include <memory>
#include <string>
#include <vector>

namespace plat::ui {

class SegmentedControl : public Control {
public:
    static constexpr long kNoSegment = -1;
    static std::shared_ptr<SegmentedControl> create(const std::vector<std::string>& items, const Rect& frame = {});

    explicit SegmentedControl(const std::vector<std::string>& items, const Rect& frame = {});
    std::string className() const override { return "UISegmentedControl"; }

    long numberOfSegments() const { return static_cast<long>(m_titles.size()); }
    std::string titleForSegmentAtIndex(long index) const;
    void setTitle(const std::string& title, long index);
    void insertSegmentWithTitle(const std::string& title, long index);
    std::shared_ptr<const Image> imageForSegmentAtIndex(long index) const;
    // Out-of-range indices change nothing.
    void setImage(std::shared_ptr<const Image> image, long index);
    void removeAllSegments();
    long selectedSegmentIndex() const { return m_selected; }
    // Out-of-range indices select none.
    void setSelectedSegmentIndex(long index);
    bool isMomentary() const { return m_momentary; }
    void setMomentary(bool momentary) { m_momentary = momentary; }
    // The segment's rectangle in own coordinates.
    Rect rectForSegment(long index) const;

protected:
    void endTracking(const Point& point) override;

private:
    std::vector<std::string> m_titles;
    std::vector<std::shared_ptr<const Image>> m_images;  // one per segment, null for none
    long m_selected = kNoSegment;
    bool m_momentary = false;
};

}  // namespace plat::ui
