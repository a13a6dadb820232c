#pragma once
// The scroll view of a web view, bound to its page: the content size is the document's scroll
// size times the page scale, the offset the page's scroll position times it, the zoom the page
// scale. Moving the offset (by code, a drag or a fling) scrolls the page and pinching scales it;
// the usual scroll-view events go to whatever delegate is set, so a screen may replace it.

#include "platform/ui/ScrollView.h"

#include <memory>

namespace plat::web {

struct PageMetrics;

class WebScrollView : public ui::ScrollView {
public:
    static constexpr double kMaximumPageScale = 5.0;

    // The page the scroll view is bound to.
    class Page {
    public:
        // Whether the person may zoom the page (it is scaled to fit).
        virtual bool pageZooms() const = 0;
        virtual void scrollPageTo(const ui::Point& cssPosition) = 0;
        virtual void setPageScale(double scale) = 0;

    protected:
        ~Page() = default;
    };

    static std::shared_ptr<WebScrollView> create(const std::weak_ptr<Page>& page, const ui::Rect& frame);

    using ScrollView::ScrollView;
    void init() override;

    // Takes the page's layout without sending anything back to the page.
    void update(const PageMetrics& metrics);

protected:
    void contentOffsetDidChange() override;
    std::shared_ptr<ui::View> zoomingView() override { return m_content; }
    void zoomScaleDidChange() override;

private:
    std::weak_ptr<Page> m_page;
    std::shared_ptr<ui::View> m_content;  // stands for the document, CSS-pixel sized, scaled by the zoom
    bool m_updating = false;
};

}  // namespace plat::web
