/*
 * Keeps a scroll view and a web page in step in both directions. Layout from the page is
 * multiplied by the page scale into content size and offset, and offset changes made here are
 * divided by the zoom before they go back. A flag held during update() stops those changes from
 * echoing to the page, which is held weakly.
 */
#include "platform/web/WebScrollView.h"

#include "platform/ui/Create.h"
#include "platform/web/WebView.h"

#include <algorithm>

namespace plat::web {

std::shared_ptr<WebScrollView> WebScrollView::create(const std::weak_ptr<Page>& page, const ui::Rect& frame) {
    auto view = std::make_shared<WebScrollView>(frame);
    view->m_page = page;
    view->init();
    return view;
}

void WebScrollView::init() {
    ScrollView::init();
    m_content = ui::View::create();
    m_content->setUserInteractionEnabled(false);
    addSubview(m_content);
}

void WebScrollView::update(const PageMetrics& metrics) {
    m_updating = true;
    // A scale of zero or less counts as 1. At scale 0.5, a 980 by 2000 document gives a content
    // size of 490 by 1000, and scroll position 300 gives offset 150.
    double scale = metrics.pageScale > 0 ? metrics.pageScale : 1.0;
    auto page = m_page.lock();
    bool zooms = page && page->pageZooms();
    setMinimumZoomScale(zooms ? std::min(scale, minimumZoomScale()) : scale);
    setMaximumZoomScale(zooms ? std::max(kMaximumPageScale, scale) : scale);
    m_content->setTransform(ui::Transform());
    m_content->setBounds(ui::Rect(0, 0, metrics.documentSize.width, metrics.documentSize.height));
    setZoomScale(scale);
    setContentSize({metrics.documentSize.width * scale, metrics.documentSize.height * scale});
    setContentOffset({metrics.scrollPosition.x * scale, metrics.scrollPosition.y * scale});
    m_updating = false;
}

void WebScrollView::contentOffsetDidChange() {
    ScrollView::contentOffsetDidChange();
    if (m_updating) {
        return;
    }
    if (auto page = m_page.lock()) {
        double scale = zoomScale() > 0 ? zoomScale() : 1.0;
        page->scrollPageTo({contentOffset().x / scale, contentOffset().y / scale});
    }
}

void WebScrollView::zoomScaleDidChange() {
    if (m_updating) {
        return;
    }
    if (auto page = m_page.lock()) {
        page->setPageScale(zoomScale());
    }
}

}  // namespace plat::web
