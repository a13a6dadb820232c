#pragma once
// Dots for pages; a tap right of the current dot goes one page on, left of it one back, each
// with value-changed.

#include "platform/ui/Control.h"

namespace plat::ui {

class PageControl : public Control {
public:
    static std::shared_ptr<PageControl> create(const Rect& frame = {});

    using Control::Control;
    std::string className() const override { return "UIPageControl"; }

    long numberOfPages() const { return m_pages; }
    void setNumberOfPages(long pages);
    long currentPage() const { return m_current; }
    // Clamped to the pages.
    void setCurrentPage(long page);
    bool hidesForSinglePage() const { return m_hidesForSinglePage; }
    void setHidesForSinglePage(bool hides) { m_hidesForSinglePage = hides; }

protected:
    void endTracking(const Point& point) override;

private:
    long m_pages = 0;
    long m_current = 0;
    bool m_hidesForSinglePage = false;
};

}  // namespace plat::ui
