/*
 * Shows one PDF page in a zooming scroll view. Layout finds the largest size at which the whole
 * page fits the bounds, gives the image view the full bounds and renders the page at the fitted
 * size. The end of a zoom renders it again for the new scale without a new layout. Touch and zoom
 * events are passed on to the view's own delegate, which is held weakly and may be gone.
 */
#include "platform/documents/PdfPageView.h"

#include "platform/ui/Screen.h"

#include <algorithm>
#include <cmath>

namespace plat::documents {

std::shared_ptr<PdfPageView> PdfPageView::create(const ui::Rect& frame, const plat::URL& fileURL, int page,
                                                 const std::optional<std::string>& password) {
    (void)password;  // locked documents do not open
    auto view = std::make_shared<PdfPageView>(frame);
    view->m_page = page;
    if (fileURL.isFileURL()) {
        view->m_document = PdfDocument::open(fileURL.path());
    }
    // init() lays the page out, so the page number and the document must be set before it runs.
    view->init();
    return view;
}

void PdfPageView::init() {
    ScrollView::init();
    m_imageView = ui::ImageView::create();
    m_imageView->setUserInteractionEnabled(false);
    m_imageView->setContentMode(ui::ContentMode::ScaleAspectFit);
    addSubview(m_imageView);
    setMinimumZoomScale(1.0);
    setMaximumZoomScale(kMaximumZoom);
    setShowsHorizontalScrollIndicator(false);
    setShowsVerticalScrollIndicator(false);
    // The call is qualified because this class's own setDelegate() hides the base one.
    // shared_from_this() needs a shared_ptr that already owns the view, so this cannot move into
    // the constructor.
    ScrollView::setDelegate(std::static_pointer_cast<PdfPageView>(shared_from_this()));
    layoutPage();
}

void PdfPageView::boundsSizeDidChange(const ui::Size& oldSize) {
    ScrollView::boundsSizeDidChange(oldSize);
    // The image view is null until init() has made it. A zoomed page keeps its layout when the
    // bounds change.
    if (m_imageView && zoomScale() == 1.0) {
        layoutPage();
    }
}

// Fits the page into the bounds at zoom 1, centred, and draws it at that size.
void PdfPageView::layoutPage() {
    auto size = m_document ? m_document->pageSize(m_page) : std::nullopt;
    if (!size || size->width <= 0 || size->height <= 0 || bounds().isEmpty()) {
        m_imageView->setImage(nullptr);
        return;
    }
    // A 600 by 800 page in bounds of 300 by 500 gets min(0.5, 0.625), so it is fitted to 300 by
    // 400 and pageRect() puts it at y = 50.
    double fit = std::min(bounds().width() / size->width, bounds().height() / size->height);
    m_fitted = {size->width * fit, size->height * fit};
    m_imageView->setTransform(ui::Transform());
    m_imageView->setFrame(ui::Rect(0, 0, bounds().width(), bounds().height()));
    setContentSize(bounds().size);
    render(1.0);
}

ui::Rect PdfPageView::pageRect() const {
    return ui::Rect((m_imageView->bounds().width() - m_fitted.width) / 2,
                    (m_imageView->bounds().height() - m_fitted.height) / 2, m_fitted.width, m_fitted.height);
}

void PdfPageView::render(double zoom) {
    if (!m_document) {
        return;
    }
    // On a screen of scale 2, a page fitted to 300 by 400 is drawn at 2400 by 3200 pixels for zoom
    // 4.
    double scale = ui::Screen::mainScreen().scale() * zoom;
    int width = std::max(1, int(std::lround(m_fitted.width * scale)));
    int height = std::max(1, int(std::lround(m_fitted.height * scale)));
    // When rendering fails, for example over the pixel limit, the earlier image stays.
    if (auto image = m_document->renderPage(m_page, width, height)) {
        image->setScale(scale);
        m_imageView->setImage(std::make_shared<plat::Image>(std::move(*image)));
    }
}

void PdfPageView::touchesBegan(const ui::Touches& touches, const ui::Event& event) {
    if (auto d = delegate()) {
        d->contentViewTouchesBegan(*this, touches);
    }
    ScrollView::touchesBegan(touches, event);
}

void PdfPageView::touchesEnded(const ui::Touches& touches, const ui::Event& event) {
    if (auto d = delegate()) {
        d->contentViewTouchesEnded(*this, touches);
    }
    ScrollView::touchesEnded(touches, event);
}

void PdfPageView::scrollViewWillBeginZooming(ui::ScrollView&, const std::shared_ptr<ui::View>&) {
    if (auto d = delegate()) {
        d->contentViewWillZooming(*this);
    }
}

void PdfPageView::scrollViewDidEndZooming(ui::ScrollView&, const std::shared_ptr<ui::View>&, double scale) {
    render(scale);
    if (auto d = delegate()) {
        d->contentViewDidEndZooming(*this);
    }
}

}  // namespace plat::documents
