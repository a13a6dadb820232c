#pragma once
// One page of a PDF in a scroll view: the page fitted and centred, drawn at the screen's scale,
// zoomable from 1 to 4 and drawn again, sharp, when a zoom ends. The view is its own scroll-view
// delegate; its weak PdfPageViewDelegate hears touches began and ended, will zoom and did end zoom.
// A file that does not open, or a page it does not have, shows nothing.

#include "platform/documents/PdfDocument.h"
#include "platform/foundation/URL.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/ScrollView.h"

#include <memory>
#include <optional>
#include <string>

namespace plat::documents {

class PdfPageView;

class PdfPageViewDelegate {
public:
    virtual ~PdfPageViewDelegate() = default;
    // contentView:touchesBegan:
    virtual void contentViewTouchesBegan(PdfPageView&, const ui::Touches&) {}
    // contentView:touchesEnded:
    virtual void contentViewTouchesEnded(PdfPageView&, const ui::Touches&) {}
    virtual void contentViewWillZooming(PdfPageView&) {}
    virtual void contentViewDidEndZooming(PdfPageView&) {}
};

class PdfPageView : public ui::ScrollView, public ui::ScrollViewDelegate {
public:
    static constexpr double kMaximumZoom = 4.0;

    static std::shared_ptr<PdfPageView> create(const ui::Rect& frame, const plat::URL& fileURL, int page,
                                               const std::optional<std::string>& password = std::nullopt);

    using ScrollView::ScrollView;
    void init() override;

    std::shared_ptr<PdfPageViewDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<PdfPageViewDelegate> delegate) { m_delegate = std::move(delegate); }

    int page() const { return m_page; }
    // The view that zooms: bounds-sized, showing the page fitted inside it.
    const std::shared_ptr<ui::ImageView>& pageImageView() const { return m_imageView; }
    // Where the page lies in that view.
    ui::Rect pageRect() const;

    void touchesBegan(const ui::Touches& touches, const ui::Event& event) override;
    void touchesEnded(const ui::Touches& touches, const ui::Event& event) override;

    std::shared_ptr<ui::View> viewForZoomingInScrollView(ui::ScrollView&) override { return m_imageView; }
    bool respondsToViewForZoomingInScrollView() const override { return true; }
    void scrollViewWillBeginZooming(ui::ScrollView&, const std::shared_ptr<ui::View>&) override;
    bool respondsToScrollViewWillBeginZooming() const override { return true; }
    void scrollViewDidEndZooming(ui::ScrollView&, const std::shared_ptr<ui::View>&, double scale) override;
    bool respondsToScrollViewDidEndZooming() const override { return true; }

protected:
    void boundsSizeDidChange(const ui::Size& oldSize) override;

private:
    void layoutPage();
    void render(double zoom);

    std::weak_ptr<PdfPageViewDelegate> m_delegate;
    std::shared_ptr<PdfDocument> m_document;
    int m_page = 1;
    ui::Size m_fitted;  // the page's size at zoom 1
    std::shared_ptr<ui::ImageView> m_imageView;
};

}  // namespace plat::documents
