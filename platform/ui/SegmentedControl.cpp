/*
 * Keeps titles and images in two vectors that grow and shrink together, so one checked index fits
 * both. Getters give an empty result for an index out of range and setters ignore it. A touch
 * ending inside the control selects a segment and sends value-changed, while
 * setSelectedSegmentIndex alone sends nothing.
 */
#include "platform/ui/SegmentedControl.h"

#include "platform/ui/Create.h"

#include <algorithm>
#include <cmath>

namespace plat::ui {

std::shared_ptr<SegmentedControl> SegmentedControl::create(const std::vector<std::string>& items, const Rect& frame) {
    return ui::create<SegmentedControl>(items, frame);
}

SegmentedControl::SegmentedControl(const std::vector<std::string>& items, const Rect& frame)
    : Control(frame), m_titles(items), m_images(items.size()) {}

std::string SegmentedControl::titleForSegmentAtIndex(long index) const {
    return index >= 0 && index < numberOfSegments() ? m_titles[index] : std::string();
}

void SegmentedControl::setTitle(const std::string& title, long index) {
    if (index >= 0 && index < numberOfSegments()) {
        m_titles[index] = title;
        setNeedsDisplay();
    }
}

std::shared_ptr<const Image> SegmentedControl::imageForSegmentAtIndex(long index) const {
    return index >= 0 && index < numberOfSegments() ? m_images[index] : nullptr;
}

void SegmentedControl::setImage(std::shared_ptr<const Image> image, long index) {
    if (index >= 0 && index < numberOfSegments()) {
        m_images[index] = std::move(image);
        setNeedsDisplay();
    }
}

void SegmentedControl::insertSegmentWithTitle(const std::string& title, long index) {
    index = std::clamp(index, 0L, numberOfSegments());
    m_titles.insert(m_titles.begin() + index, title);
    m_images.insert(m_images.begin() + index, nullptr);
    // Keeps the same segment selected: with 1 selected, inserting at 0 makes it 2.
    if (m_selected >= index) {
        ++m_selected;
    }
    setNeedsDisplay();
}

void SegmentedControl::removeAllSegments() {
    m_titles.clear();
    m_images.clear();
    m_selected = kNoSegment;
    setNeedsDisplay();
}

void SegmentedControl::setSelectedSegmentIndex(long index) {
    m_selected = index >= 0 && index < numberOfSegments() ? index : kNoSegment;
    setNeedsDisplay();
}

Rect SegmentedControl::rectForSegment(long index) const {
    double width = m_titles.empty() ? 0 : bounds().width() / m_titles.size();
    return Rect(bounds().x() + width * index, bounds().y(), width, bounds().height());
}

void SegmentedControl::endTracking(const Point& point) {
    // Without segments the width below would be 0 and the clamp's upper limit -1.
    if (!pointInside(point) || m_titles.empty()) {
        return;
    }
    // With three segments over 300 points, 250 gives 2; the clamp keeps a point on the right edge,
    // which would give 3, in the last segment.
    long index = std::clamp(static_cast<long>(std::floor((point.x - bounds().x()) / rectForSegment(0).width())), 0L,
                            numberOfSegments() - 1);
    setSelectedSegmentIndex(index);
    sendActionsForControlEvents(ControlEventValueChanged);
    // Cleared after the event, so that a handler called by it can still read the index.
    if (m_momentary) {
        setSelectedSegmentIndex(kNoSegment);
    }
}

}  // namespace plat::ui
