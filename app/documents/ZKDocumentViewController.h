#pragma once
// Shows one local document full screen and casts what it shows, by the file's extension: a PDF
// one page at a time (page buttons and vertical swipes page; each page shown is cast); a
// presentation cut into one picture per slide, paged the same way (a slide not cut yet is shown
// and cast when it arrives; a failed cut shows "Error"); any other
// file in the web view, cast 1.0 s after it loads and again after each drag, fling or zoom. An
// address that is no file shows its name only and casts nothing.
//
// The screen is whole from the moment it is pushed: a white body with a spinner until its page is
// there. A PDF that does not open and a JPEG or PNG picture that does not decode are said to be
// unreadable in the body, and nothing of them is cast.

#include "app/documents/ZKWebViewController.h"
#include "app/photos/ZKImageScrollView.h"
#include "app/photos/ZKImageScrollViewDelegate.h"
#include "app/photos/ZKPowerpointCutter.h"
#include "platform/documents/PdfDocument.h"
#include "platform/documents/PdfPageView.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/GestureRecognizerDelegate.h"
#include "platform/ui/Label.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/SwipeGestureRecognizer.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class ZKDocumentViewController : public ZKWebViewController,
                                 public plat::ui::GestureRecognizerDelegate,
                                 public ZKImageScrollViewDelegate,
                                 public plat::documents::PdfPageViewDelegate {
public:
    inline static const char* const kStoryboardName = "ZKDocumentViewController";
    static constexpr double kPageChangeSpin = 0.5;
    static constexpr double kCastDelayAfterLoad = 1.0;

    // Registers the storyboard "ZKDocumentViewController" once.
    static void registerStoryboard();
    // The drag flag all viewers share back to its start.
    static void resetDragFlagForTesting();
    // Makes the slide cutter of each cut; null restores the real one.
    using CutterFactory = std::function<std::shared_ptr<ZKPowerpointCutter>()>;
    static void setCutterFactoryForTesting(CutterFactory factory);

    void init() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void didRotateFromInterfaceOrientation(plat::ui::InterfaceOrientation fromOrientation) override;

    bool isCurrentDocPPT() const;
    bool isCurrentDocPDF() const;
    // A picture kind the app decodes itself (JPEG, PNG): checked before the web view shows it.
    bool isCurrentDocPicture() const;
    // The sentence shown in place of a file that cannot be read; null while there is none.
    const std::shared_ptr<plat::ui::Label>& unreadableNote() const { return m_unreadableNote; }

    int64_t currentPage() const { return m_currentPage; }
    int64_t totalPage() const { return m_totalPage; }
    const std::shared_ptr<plat::ui::BarButtonItem>& previousPageBarButtonItem() const {
        return m_previousPageBarButtonItem;
    }
    const std::shared_ptr<plat::ui::BarButtonItem>& nextPageBarButtonItem() const { return m_nextPageBarButtonItem; }
    const std::shared_ptr<plat::documents::PdfPageView>& PDFView() const { return m_PDFView; }
    const std::shared_ptr<ZKImageScrollView>& PPTImageView() const { return m_PPTImageView; }
    const std::vector<std::string>& powerpointImagesArray() const { return m_powerpointImagesArray; }

    void nextPage();
    void previousPage();
    void handleSwipe(plat::ui::GestureRecognizer& recognizer);
    std::shared_ptr<plat::ui::SwipeGestureRecognizer> upGesture();
    std::shared_ptr<plat::ui::SwipeGestureRecognizer> downGesture();
    void loadPDF();
    void updateUIComponent();
    void disablePageButtons();

    Items rightItems() override;

    void webViewDidStartLoad(plat::web::WebView& webView) override;
    bool respondsToWebViewDidStartLoad() const override { return true; }
    void webViewDidFinishLoad(plat::web::WebView& webView) override;
    bool respondsToWebViewDidFinishLoad() const override { return true; }
    void webViewDidFailLoadWithError(plat::web::WebView& webView, const plat::Error& error) override;
    bool respondsToWebViewDidFailLoadWithError() const override { return true; }

    void scrollViewWillBeginDragging(plat::ui::ScrollView& scrollView) override;
    bool respondsToScrollViewWillBeginDragging() const override { return true; }
    void scrollViewDidEndDragging(plat::ui::ScrollView& scrollView, bool decelerate) override;
    bool respondsToScrollViewDidEndDragging() const override { return true; }
    void scrollViewDidEndDecelerating(plat::ui::ScrollView& scrollView) override;
    bool respondsToScrollViewDidEndDecelerating() const override { return true; }
    void scrollViewDidEndZooming(plat::ui::ScrollView& scrollView, const std::shared_ptr<plat::ui::View>& view,
                                 double scale) override;
    bool respondsToScrollViewDidEndZooming() const override { return true; }

    void drawingViewDidEndDrawing(ZKDrawingView& drawingView) override;
    void drawingViewDidDisable(const std::shared_ptr<ZKDrawingView>& drawingView) override;

    void contentViewTouchesEnded(plat::documents::PdfPageView& view, const plat::ui::Touches& touches) override;
    void contentViewDidEndZooming(plat::documents::PdfPageView& view) override;
    void handleTap() {}

    bool gestureRecognizerShouldRecognizeSimultaneouslyWithGestureRecognizer(plat::ui::GestureRecognizer&,
                                                                             plat::ui::GestureRecognizer&) override {
        return true;
    }

protected:
    bool usesWebView() const override;

private:
    bool isFileDocument() const;
    // The spinner over the body until the page is there: the loading display on the navigation
    // controller's view for a web page, a spinner on the screen's view for a PDF or slides.
    void showWaiting();
    // Checks the picture off the main thread, then loads it or says it cannot be read.
    void loadPicture();
    void showUnreadable();
    // Every display on the screen's view and on its navigation controller's.
    void hideLoadingDisplay();
    bool isWebScrollView(const plat::ui::ScrollView& scrollView) const;
    bool hasExtension(std::initializer_list<const char*> extensions) const;
    std::shared_ptr<ZKDocumentViewController> self();
    // What the screen shows of a PDF page or a slide, at the casting scale; nothing when there is
    // no view (or the screen shows a web page: see withPicture()).
    std::optional<plat::Image> takePicture();
    // What the screen shows of its kind for `then`: at once, but a web page's picture comes from the
    // page, on the main thread, without waiting for it. Nothing runs once the screen has gone.
    void withPicture(std::function<void(std::optional<plat::Image>)> then);
    void sendCacheImage();
    void sendImageToSend();
    // Takes a picture of the web view and casts it under the "Sending..." display.
    void castWebPage();
    void changePage(int64_t step, const char* hudText);
    void startCut();
    void slideWritten(const std::string& path, uint32_t page, uint32_t totalPage);
    void cutFailed(const std::string& message);
    // Shows slide currentPage when its file is in; false when it is not cut yet.
    bool showCurrentSlide();
    void castSlide();

    int64_t m_currentPage = 0;
    int64_t m_totalPage = 0;
    std::shared_ptr<plat::ui::BarButtonItem> m_previousPageBarButtonItem;
    std::shared_ptr<plat::ui::BarButtonItem> m_nextPageBarButtonItem;
    std::shared_ptr<plat::documents::PdfPageView> m_PDFView;
    std::shared_ptr<plat::documents::PdfDocument> m_PDFDocument;
    std::shared_ptr<ZKImageScrollView> m_PPTImageView;
    std::vector<std::string> m_powerpointImagesArray;  // slide n at n - 1, appended by every cut
    std::shared_ptr<plat::ui::ProgressHUD> m_HUD;
    std::shared_ptr<ZKPowerpointCutter> m_cutter;
    bool m_castWhenSlideArrives = false;  // the page changed to a slide not cut yet
    bool m_cutFailed = false;             // the current cut's error is shown
    bool m_waited = false;                // the spinner was shown on the first appearance
    std::shared_ptr<plat::ui::Label> m_unreadableNote;
};
