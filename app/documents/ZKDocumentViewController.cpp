#include "app/documents/ZKDocumentViewController.h"

#include "app/photos/ZorkonViewPictures.h"
#include "app/receivers/Zorkon.h"
#include "app/sending/SendToDevice.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/RunLoop.h"
#include "platform/foundation/Localized.h"
#include "platform/ui/Create.h"
#include "platform/ui/Device.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/Storyboard.h"
#include "platform/web/URLRequest.h"

#include <algorithm>
#include <cctype>

namespace {

// The web page was cast at the end of the latest drag; shared by every viewer.
bool gDocumentViewerCastAtDragEnd = false;

double documentViewerPictureScale() {
    return plat::ui::Device::currentDevice().userInterfaceIdiom() == plat::UserInterfaceIdiom::pad ? 1.0 : 0.0;
}

}  // namespace

void ZKDocumentViewController::registerStoryboard() {
    if (plat::ui::Storyboard::isRegistered(kStoryboardName)) {
        return;
    }
    plat::ui::Storyboard::Layout layout;
    layout.initialViewController = kStoryboardName;
    layout.factories[kStoryboardName] = [] {
        return std::static_pointer_cast<plat::ui::ViewController>(plat::ui::create<ZKDocumentViewController>());
    };
    plat::ui::Storyboard::registerStoryboard(kStoryboardName, std::move(layout));
}

void ZKDocumentViewController::resetDragFlagForTesting() {
    gDocumentViewerCastAtDragEnd = false;
}

std::shared_ptr<ZKDocumentViewController> ZKDocumentViewController::self() {
    return std::dynamic_pointer_cast<ZKDocumentViewController>(shared_from_this());
}

void ZKDocumentViewController::init() {
    ZKWebViewController::init();
    std::weak_ptr<ZKDocumentViewController> weakSelf = self();
    m_previousPageBarButtonItem = plat::ui::BarButtonItem::withSystemItem(plat::ui::BarButtonSystemItem::Rewind,
                                                                          [weakSelf](plat::ui::BarButtonItem&) {
                                                                              if (auto screen = weakSelf.lock()) {
                                                                                  screen->previousPage();
                                                                              }
                                                                          });
    m_nextPageBarButtonItem = plat::ui::BarButtonItem::withSystemItem(plat::ui::BarButtonSystemItem::FastForward,
                                                                      [weakSelf](plat::ui::BarButtonItem&) {
                                                                          if (auto screen = weakSelf.lock()) {
                                                                              screen->nextPage();
                                                                          }
                                                                      });
}

bool ZKDocumentViewController::hasExtension(std::initializer_list<const char*> extensions) const {
    if (!docURL()) {
        return false;
    }
    std::string extension = docURL()->pathExtension();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return std::any_of(extensions.begin(), extensions.end(), [&](const char* e) { return extension == e; });
}

bool ZKDocumentViewController::isCurrentDocPPT() const {
    return hasExtension({"ppt", "pptx"});
}

bool ZKDocumentViewController::isCurrentDocPDF() const {
    return hasExtension({"pdf"});
}

bool ZKDocumentViewController::isFileDocument() const {
    return docURL() && docURL()->isFileURL();
}

void ZKDocumentViewController::viewDidLoad() {
    ZKWebViewController::viewDidLoad();
    webview()->scrollView()->setDelegate(self());
    if (docURL()) {
        setTitle(docURL()->lastPathComponent());
    }
    if (!isFileDocument()) {
        return;
    }
    if (isCurrentDocPDF() || isCurrentDocPPT()) {
        webview()->removeFromSuperview();
        return;
    }
    webview()->loadRequest(plat::web::URLRequest::requestWithURL(*docURL()));
}

void ZKDocumentViewController::viewDidAppear(bool animated) {
    ZKWebViewController::viewDidAppear(animated);
    if (!isFileDocument()) {
        return;
    }
    if (isCurrentDocPDF()) {
        m_currentPage = 1;
        m_PDFDocument = plat::documents::PdfDocument::open(docURL()->path());
        m_totalPage = m_PDFDocument ? m_PDFDocument->pageCount() : 0;
        loadPDF();
    } else if (isCurrentDocPPT()) {
        disablePageButtons();
    }
}

void ZKDocumentViewController::didRotateFromInterfaceOrientation(plat::ui::InterfaceOrientation fromOrientation) {
    ZKWebViewController::didRotateFromInterfaceOrientation(fromOrientation);
    if (isCurrentDocPDF()) {
        if (auto picture = takePicture()) {
            setCacheImage(std::move(picture));
        }
    }
    sendImageToSend();
}

std::optional<plat::Image> ZKDocumentViewController::takePicture() {
    if (isCurrentDocPDF()) {
        if (!m_PDFView) {
            return std::nullopt;
        }
        return Zorkon::screenshotWithScale(*m_PDFView, documentViewerPictureScale());
    }
    if (isCurrentDocPPT()) {
        return std::nullopt;
    }
    return Zorkon::screenshotWithScale(*webview(), documentViewerPictureScale());
}

void ZKDocumentViewController::sendCacheImage() {
    if (cacheImage()) {
        SendToDevice::sendImage(shared_from_this(), *cacheImage());
    }
}

void ZKDocumentViewController::sendImageToSend() {
    if (auto image = imageToSend()) {
        SendToDevice::sendImage(shared_from_this(), *image);
    }
}

std::shared_ptr<plat::ui::SwipeGestureRecognizer> ZKDocumentViewController::upGesture() {
    std::weak_ptr<ZKDocumentViewController> weakSelf = self();
    auto swipe = std::make_shared<plat::ui::SwipeGestureRecognizer>([weakSelf](plat::ui::GestureRecognizer& g) {
        if (auto screen = weakSelf.lock()) {
            screen->handleSwipe(g);
        }
    });
    swipe->setDirection(plat::ui::SwipeDirectionUp);
    swipe->setDelegate(std::static_pointer_cast<plat::ui::GestureRecognizerDelegate>(self()));
    return swipe;
}

std::shared_ptr<plat::ui::SwipeGestureRecognizer> ZKDocumentViewController::downGesture() {
    auto swipe = upGesture();
    swipe->setDirection(plat::ui::SwipeDirectionDown);
    return swipe;
}

void ZKDocumentViewController::handleSwipe(plat::ui::GestureRecognizer& recognizer) {
    auto* swipe = dynamic_cast<plat::ui::SwipeGestureRecognizer*>(&recognizer);
    if (!swipe) {
        return;
    }
    if (swipe->direction() == plat::ui::SwipeDirectionUp) {
        nextPage();
    } else if (swipe->direction() == plat::ui::SwipeDirectionDown) {
        previousPage();
    }
}

void ZKDocumentViewController::loadPDF() {
    if (m_PDFView) {
        m_PDFView->removeFromSuperview();
    }
    m_PDFView = plat::documents::PdfPageView::create(view()->bounds(), *docURL(), static_cast<int>(m_currentPage));
    m_PDFView->setAutoresizesSubviews(true);
    m_PDFView->setDelegate(std::static_pointer_cast<plat::documents::PdfPageViewDelegate>(self()));
    m_PDFView->addGestureRecognizer(upGesture());
    m_PDFView->addGestureRecognizer(downGesture());
    addBelowDemoOverlay(m_PDFView);
    setCacheImage(takePicture());
    sendCacheImage();
    updateUIComponent();
}

void ZKDocumentViewController::disablePageButtons() {
    m_previousPageBarButtonItem->setEnabled(false);
    m_nextPageBarButtonItem->setEnabled(false);
}

void ZKDocumentViewController::updateUIComponent() {
    m_nextPageBarButtonItem->setEnabled(m_currentPage < m_totalPage);
    m_previousPageBarButtonItem->setEnabled(m_currentPage >= 2);
    if ((isCurrentDocPDF() || isCurrentDocPPT()) && docURL()) {
        setTitle(docURL()->lastPathComponent() + "(" + std::to_string(m_currentPage) + "/" +
                 std::to_string(m_totalPage) + ")");
    }
    plat::ui::ProgressHUD::hideAllHUDsForView(view(), true);
}

void ZKDocumentViewController::nextPage() {
    changePage(1, "Next Page");
}

void ZKDocumentViewController::previousPage() {
    changePage(-1, "Previous Page");
}

void ZKDocumentViewController::changePage(int64_t step, const char* hudText) {
    disablePageButtons();
    const int64_t target = m_currentPage + step;
    if (target >= 1 && target <= m_totalPage) {
        m_currentPage = target;
        auto hud = plat::ui::ProgressHUD::showHUDAddedTo(view(), true);
        hud->setMode(plat::ui::ProgressHUDMode::Text);
        hud->setLabelText(plat::localized(hudText));
        plat::RunLoop::current().runFor(kPageChangeSpin);
        if (isCurrentDocPDF()) {
            loadPDF();
        }
        plat::ui::ProgressHUD::hideAllHUDsForView(view(), true);
    }
    updateUIComponent();
}

ZKDocumentViewController::Items ZKDocumentViewController::rightItems() {
    if (drawingView()) {
        return {disableMarkerButtonItem()};
    }
    if (isCurrentDocPDF() || isCurrentDocPPT()) {
        return {enableMarkerButtonItem(), m_nextPageBarButtonItem, m_previousPageBarButtonItem};
    }
    return {enableMarkerButtonItem()};
}

void ZKDocumentViewController::webViewDidStartLoad(plat::web::WebView&) {
    auto navigation = navigationController();
    if (!navigation) {
        return;
    }
    auto hud = plat::ui::ProgressHUD::showHUDAddedTo(navigation->view(), true);
    hud->setLabelText(plat::localized("Loading") + "...");
}

void ZKDocumentViewController::webViewDidFinishLoad(plat::web::WebView&) {
    std::weak_ptr<ZKDocumentViewController> weakSelf = self();
    plat::DispatchQueue::main().after(kCastDelayAfterLoad, [weakSelf] {
        auto screen = weakSelf.lock();
        if (!screen) {
            return;
        }
        screen->setCacheImage(screen->takePicture());
        screen->sendImageToSend();
        plat::DispatchQueue::main().async([weakSelf] {
            auto later = weakSelf.lock();
            if (auto navigation = later ? later->navigationController() : nullptr) {
                plat::ui::ProgressHUD::hideAllHUDsForView(navigation->view(), true);
            }
        });
    });
}

void ZKDocumentViewController::webViewDidFailLoadWithError(plat::web::WebView&, const plat::Error& error) {
    if (auto navigation = navigationController()) {
        plat::ui::ProgressHUD::hideAllHUDsForView(navigation->view(), true);
    }
    Zorkon::showSimpleAlertMessageWithTitle(plat::localized("Error"), error.localizedDescription);
}

void ZKDocumentViewController::castWebPage() {
    auto navigation = navigationController();
    auto hud = plat::ui::ProgressHUD::showHUDAddedTo(navigation->view(), true);
    hud->setLabelText(plat::localized("Sending") + "...");
    setCacheImage(takePicture());
    sendImageToSend();
    std::weak_ptr<plat::ui::NavigationController> weakNavigation = navigation;
    plat::DispatchQueue::main().async([weakNavigation] {
        if (auto later = weakNavigation.lock()) {
            plat::ui::ProgressHUD::hideAllHUDsForView(later->view(), true);
        }
    });
}

void ZKDocumentViewController::scrollViewWillBeginDragging(plat::ui::ScrollView& scrollView) {
    if (&scrollView == webview()->scrollView().get()) {
        gDocumentViewerCastAtDragEnd = false;
    }
}

void ZKDocumentViewController::scrollViewDidEndDragging(plat::ui::ScrollView& scrollView, bool decelerate) {
    if (&scrollView != webview()->scrollView().get() || decelerate || !navigationController()) {
        return;
    }
    castWebPage();
    gDocumentViewerCastAtDragEnd = true;
}

void ZKDocumentViewController::scrollViewDidEndDecelerating(plat::ui::ScrollView& scrollView) {
    if (&scrollView != webview()->scrollView().get() || scrollView.isDragging() || gDocumentViewerCastAtDragEnd ||
        !navigationController()) {
        return;
    }
    castWebPage();
}

void ZKDocumentViewController::scrollViewDidEndZooming(plat::ui::ScrollView& scrollView,
                                                       const std::shared_ptr<plat::ui::View>&, double) {
    if (&scrollView == webview()->scrollView().get() && navigationController()) {
        castWebPage();
    }
}

void ZKDocumentViewController::drawingViewDidEndDrawing(ZKDrawingView& drawingView) {
    ZKWebViewController::drawingViewDidEndDrawing(drawingView);
    sendImageToSend();
}

void ZKDocumentViewController::drawingViewDidDisable(const std::shared_ptr<ZKDrawingView>& drawingView) {
    ZKWebViewController::drawingViewDidDisable(drawingView);
    if (auto picture = takePicture()) {
        setCacheImage(std::move(picture));
    }
    sendCacheImage();
}

void ZKDocumentViewController::contentViewTouchesEnded(plat::documents::PdfPageView&,
                                                       const plat::ui::Touches& touches) {
    if (touches.size() == 1) {
        handleTap();
    }
}

void ZKDocumentViewController::contentViewDidEndZooming(plat::documents::PdfPageView&) {
    setCacheImage(takePicture());
    sendImageToSend();
}
