/*
 * Shows one document and sends pictures of it to a device, by a route picked from the file
 * extension. viewDidLoad() prepares the view, viewWillAppear() puts up the spinner, and
 * viewDidAppear() opens a PDF or queues the slide cut; other files load in the web view, whose
 * delegate calls then drive the casting. A fresh picture is stored with setCacheImage() before it
 * is sent, and sending stops once the unreadable note is up. Work that finishes later holds the
 * screen weakly, so it does not keep a closed screen alive.
 */
#include "app/documents/ZKDocumentViewController.h"

#include "app/photos/ZorkonViewPictures.h"
#include "app/receivers/Zorkon.h"
#include "app/sending/SendToDevice.h"
#include "app/shell/UnreadableFileNote.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/RunLoop.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Localized.h"
#include "platform/foundation/Paths.h"
#include "platform/graphics/ImageDecoder.h"
#include "platform/ui/Create.h"
#include "platform/ui/Device.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/Storyboard.h"
#include "platform/web/URLRequest.h"
#include "platform/web/WebView.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace {

// The web page was cast at the end of the latest drag; shared by every viewer.
bool gDocumentViewerCastAtDragEnd = false;

// While this is empty, startCut() makes a ZKPowerpointCutter itself. It is read at each cut, so a
// change counts from the next one.
ZKDocumentViewController::CutterFactory gDocumentViewerCutterFactory;

// Used for pictures of PDF pages and web pages; slides come from ZKImageScrollView::screenshot(),
// which is given no scale.
double documentViewerPictureScale() {
    return plat::ui::Device::currentDevice().userInterfaceIdiom() == plat::UserInterfaceIdiom::pad ? 1.0 : 0.0;
}

}  // namespace

void ZKDocumentViewController::registerStoryboard() {
    // A repeated call leaves the first registration as it is.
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

void ZKDocumentViewController::setCutterFactoryForTesting(CutterFactory factory) {
    gDocumentViewerCutterFactory = std::move(factory);
}

// shared_from_this() gives a pointer to a base type, hence the cast. A shared_ptr must already own
// the screen, so this cannot be used in a constructor.
std::shared_ptr<ZKDocumentViewController> ZKDocumentViewController::self() {
    return std::dynamic_pointer_cast<ZKDocumentViewController>(shared_from_this());
}

void ZKDocumentViewController::init() {
    ZKWebViewController::init();
    // The screen owns both buttons and each button owns its handler. A strong pointer in the
    // handler would close that circle and the screen would never be freed.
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

// Compares the whole extension in lower case: "Deck.PPTX" gives "pptx", which matches {"ppt",
// "pptx"} but would not match {"ppt"} alone. With no URL the answer is false, so every
// isCurrentDoc test is false too.
bool ZKDocumentViewController::hasExtension(std::initializer_list<const char*> extensions) const {
    if (!docURL()) {
        return false;
    }
    std::string extension = docURL()->pathExtension();
    // tolower() is undefined for negative values other than EOF, and a plain char can be negative
    // for bytes outside ASCII; hence the unsigned char.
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

bool ZKDocumentViewController::isCurrentDocPicture() const {
    return hasExtension({"jpg", "jpeg", "png"});
}

bool ZKDocumentViewController::usesWebView() const {
    // A PDF is drawn by its page view: no browser for it.
    return !(isFileDocument() && isCurrentDocPDF());
}

// Compares addresses, because the scroll view inside the slide view reports its zooming to this
// same object.
bool ZKDocumentViewController::isWebScrollView(const plat::ui::ScrollView& scrollView) const {
    return webview() && &scrollView == webview()->scrollView().get();
}

// The extension alone does not choose the route. A PDF at a remote address still asks for a web
// view in usesWebView(), and viewDidLoad() returns before loading anything into it.
bool ZKDocumentViewController::isFileDocument() const {
    return docURL() && docURL()->isFileURL();
}

void ZKDocumentViewController::viewDidLoad() {
    ZKWebViewController::viewDidLoad();
    // Nothing of the screen it was pushed over shows through while the page comes.
    view()->setBackgroundColor(plat::Color::whiteColor());
    // A local PDF asks for no web view, so webview() can be null. Being the scroll view's delegate
    // is what brings drags and zooms to the casting methods below.
    if (webview()) {
        webview()->scrollView()->setDelegate(std::static_pointer_cast<ZKWebViewController>(self()));
    }
    if (docURL()) {
        setTitle(docURL()->lastPathComponent());
    }
    if (!isFileDocument()) {
        return;
    }
    // The slide view takes the web view's place. It has no picture until slideWritten() gets the
    // first file, and the cut itself waits for viewDidAppear().
    if (isCurrentDocPPT()) {
        webview()->removeFromSuperview();
        m_PPTImageView = ZKImageScrollView::create(view()->bounds());
        m_PPTImageView->setDelegate(std::static_pointer_cast<ZKImageScrollViewDelegate>(self()));
        m_PPTImageView->setAutoresizingMask(plat::ui::AutoresizingFlexibleWidth | plat::ui::AutoresizingFlexibleHeight);
        m_PPTImageView->setUserInteractionEnabled(true);
        m_PPTImageView->addGestureRecognizer(downGesture());
        m_PPTImageView->addGestureRecognizer(upGesture());
        view()->addSubview(m_PPTImageView);
        return;
    }
    // The page view is made later, by loadPDF() from viewDidAppear().
    if (isCurrentDocPDF()) {
        return;
    }
    if (isCurrentDocPicture()) {
        loadPicture();
        return;
    }
    webview()->loadRequest(plat::web::URLRequest::requestWithURL(*docURL()));
}

// Reads and decodes on a background queue, since a large picture would hold up the main thread,
// then goes back to the main queue for all that touches views. Only the success of the decoding is
// kept; the web view loads the file again from its URL.
void ZKDocumentViewController::loadPicture() {
    std::weak_ptr<ZKDocumentViewController> weakSelf = self();
    // The path is copied before the task leaves the main thread, so the background part needs
    // nothing from the screen and does not prolong its life.
    plat::DispatchQueue::global().async([weakSelf, path = docURL()->path()] {
        const auto bytes = plat::files::readFile(path);
        const bool readable = bytes && plat::decodeImage(*bytes).has_value();
        plat::DispatchQueue::main().async([weakSelf, readable] {
            auto screen = weakSelf.lock();
            if (!screen) {
                return;
            }
            if (readable) {
                screen->webview()->loadRequest(plat::web::URLRequest::requestWithURL(*screen->docURL()));
            } else {
                screen->showUnreadable();
            }
        });
    });
}

void ZKDocumentViewController::viewWillAppear(bool animated) {
    ZKWebViewController::viewWillAppear(animated);
    // m_waited is never cleared, so returning from a screen pushed on top does not bring the
    // spinner back over a finished page.
    if (!m_waited && isFileDocument()) {
        m_waited = true;
        showWaiting();
    }
}

void ZKDocumentViewController::showWaiting() {
    if (isCurrentDocPDF() || isCurrentDocPPT()) {
        plat::ui::ProgressHUD::showHUDAddedTo(view(), false);
        return;
    }
    auto navigation = navigationController();
    const auto host = navigation ? navigation->view() : view();
    // webViewDidStartLoad() makes the same check, so whichever comes first puts up the display and
    // the other leaves it alone.
    if (!plat::ui::ProgressHUD::HUDForView(host)) {
        plat::ui::ProgressHUD::showHUDAddedTo(host, false)->setLabelText(plat::localized("Loading") + "...");
    }
}

// The end of the road for a file that cannot be read. Setting m_unreadableNote is what stops the
// casting, as sendCacheImage() and sendImageToSend() both test it. Needs docURL(), which is used
// for the name.
void ZKDocumentViewController::showUnreadable() {
    hideLoadingDisplay();
    disablePageButtons();
    const auto name = docURL()->lastPathComponent();
    setTitle(name);
    if (m_PDFView) {
        m_PDFView->removeFromSuperview();
        m_PDFView.reset();
    }
    if (webview()) {
        webview()->setHidden(true);
    }
    setCacheImage(std::nullopt);
    // viewDidAppear() comes here again each time an unreadable PDF returns to the screen; the note
    // is added just once.
    if (!m_unreadableNote) {
        m_unreadableNote = UnreadableFileNote::label(view()->bounds(), name);
        addBelowDemoOverlay(m_unreadableNote);
    }
}

void ZKDocumentViewController::viewDidAppear(bool animated) {
    ZKWebViewController::viewDidAppear(animated);
    if (!isFileDocument()) {
        return;
    }
    // This runs at every appearance, so a PDF is opened again and starts over at page 1.
    // m_totalPage has to be set before loadPDF(), whose updateUIComponent() uses it for the title
    // and the next button.
    if (isCurrentDocPDF()) {
        m_currentPage = 1;
        m_PDFDocument = plat::documents::PdfDocument::open(docURL()->path());
        m_totalPage = m_PDFDocument ? m_PDFDocument->pageCount() : 0;
        if (!m_PDFDocument) {
            showUnreadable();
            return;
        }
        loadPDF();
    } else if (isCurrentDocPPT()) {
        // There is no page count yet; the buttons stay off until the first slide makes
        // slideWritten() call updateUIComponent().
        disablePageButtons();
        std::weak_ptr<ZKDocumentViewController> weakSelf = self();
        // Queued so that viewDidAppear() returns before the cut begins.
        plat::DispatchQueue::main().async([weakSelf] {
            if (auto screen = weakSelf.lock()) {
                screen->startCut();
            }
        });
    }
}

void ZKDocumentViewController::viewWillDisappear(bool animated) {
    ZKWebViewController::viewWillDisappear(animated);
    // m_cutter is stopped but kept; the next startCut() replaces it.
    if (m_cutter) {
        m_cutter->stop();
    }
}

// Begins a cut at page 1 with the flags of the previous cut cleared. The failure block is set
// before cutFile(), so an error raised during that call is already caught, and each finished slide
// goes to slideWritten().
void ZKDocumentViewController::startCut() {
    plat::ui::ProgressHUD::hideAllHUDsForView(view(), false);  // the opening's spinner gives way to the cut's
    m_HUD = plat::ui::ProgressHUD::showHUDAddedTo(view(), true);
    m_HUD->setLabelText("Processing...");
    m_cutter = gDocumentViewerCutterFactory ? gDocumentViewerCutterFactory() : ZKPowerpointCutter::create();
    m_currentPage = 1;
    m_castWhenSlideArrives = false;
    m_cutFailed = false;
    std::weak_ptr<ZKDocumentViewController> weakSelf = self();
    m_cutter->setFailureBlock([weakSelf](const plat::Error& error) {
        if (auto screen = weakSelf.lock()) {
            screen->cutFailed(error.localizedDescription);
        }
    });
    // The local pointer keeps this cutter alive through the call and identifies it afterwards: if
    // another startCut() has replaced m_cutter meanwhile, the outcome of this one is ignored.
    const auto cutter = m_cutter;
    const bool cut = cutter->cutFile(
        docURL()->path(), plat::paths::temporary().string(), true, static_cast<float>(view()->bounds().size.width),
        view(), [weakSelf](const std::string& folder, const std::string& fileName, uint32_t page, uint32_t total) {
            if (auto screen = weakSelf.lock()) {
                screen->slideWritten((std::filesystem::path(folder) / fileName).string(), page, total);
            }
        });
    if (!cut && cutter == m_cutter) {
        cutFailed(plat::localized("The presentation could not be opened."));
    }
}

// The failure block and a false result from cutFile() both lead here, and one bad file may cause
// both. m_cutFailed lets the first through and drops the rest until startCut() clears it.
void ZKDocumentViewController::cutFailed(const std::string& message) {
    if (m_cutFailed) {
        return;
    }
    m_cutFailed = true;
    plat::ui::ProgressHUD::hideAllHUDsForView(view(), true);
    disablePageButtons();
    Zorkon::showSimpleAlertMessageWithTitle(plat::localized("Error"), message);
}

// Pages count from 1 and the array from 0. With two files in, page 2 reads entry 1, while page 3
// gives index 2, which is not below the size 2, so the result is false and the old picture stays.
// True means only that the path is in the array: a file that cannot be read or decoded sets a null
// image and still gives true.
bool ZKDocumentViewController::showCurrentSlide() {
    const auto index = m_currentPage - 1;
    if (index < 0 || index >= static_cast<int64_t>(m_powerpointImagesArray.size())) {
        return false;
    }
    std::shared_ptr<const plat::Image> image;
    if (const auto bytes = plat::files::readFile(m_powerpointImagesArray[static_cast<size_t>(index)])) {
        if (auto decoded = plat::decodeImage(*bytes)) {
            image = std::make_shared<const plat::Image>(std::move(*decoded));
        }
    }
    m_PPTImageView->setImage(image);
    return true;
}

void ZKDocumentViewController::castSlide() {
    setCacheImage(m_PPTImageView->screenshot());
    sendImageToSend();
}

// The path is appended before showCurrentSlide(), so a slide being waited for is found in the same
// call. Say page 4 was asked for with two slides in: slide 3 makes the size 3 and index 3 still
// fails; slide 4 makes it 4, so the slide is shown and cast and the request is cleared.
void ZKDocumentViewController::slideWritten(const std::string& path, uint32_t page, uint32_t totalPage) {
    m_powerpointImagesArray.push_back(path);
    const bool shown = showCurrentSlide();
    // The first slide brings the total, so paging can start while the remaining slides are still
    // being cut.
    if (page == 1) {
        m_totalPage = totalPage;
        plat::ui::ProgressHUD::hideAllHUDsForView(view(), true);
        setCacheImage(m_PPTImageView->screenshot());
        sendCacheImage();
        updateUIComponent();
    } else if (shown && m_castWhenSlideArrives) {
        m_castWhenSlideArrives = false;
        castSlide();
    }
}

// A PDF page or slide is pictured again in its new shape, and if that yields nothing the cached
// picture stays. For other documents no new web page picture is taken here before sending.
void ZKDocumentViewController::didRotateFromInterfaceOrientation(plat::ui::InterfaceOrientation fromOrientation) {
    ZKWebViewController::didRotateFromInterfaceOrientation(fromOrientation);
    if (isCurrentDocPDF() || isCurrentDocPPT()) {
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
        if (!m_PPTImageView) {
            return std::nullopt;
        }
        return m_PPTImageView->screenshot();
    }
    return std::nullopt;
}

// For a PDF, slides or a missing web view, `then` has already run when this returns, and may have
// been given nothing. For a web page it runs later, so a caller must put all that depends on the
// picture inside `then`.
void ZKDocumentViewController::withPicture(std::function<void(std::optional<plat::Image>)> then) {
    if (isCurrentDocPDF() || isCurrentDocPPT() || !webview()) {
        then(takePicture());
        return;
    }
    std::weak_ptr<ZKDocumentViewController> weakSelf = self();
    webview()->pictureWithScale(documentViewerPictureScale(), [weakSelf, then = std::move(then)](plat::Image picture) {
        if (weakSelf.lock()) {
            then(std::move(picture));
        }
    });
}

// Sends the stored picture as it is, whereas sendImageToSend() sends whatever imageToSend()
// returns.
void ZKDocumentViewController::sendCacheImage() {
    if (cacheImage() && !m_unreadableNote) {
        SendToDevice::sendImage(shared_from_this(), *cacheImage());
    }
}

void ZKDocumentViewController::sendImageToSend() {
    if (m_unreadableNote) {
        return;
    }
    if (auto image = imageToSend()) {
        SendToDevice::sendImage(shared_from_this(), *image);
    }
}

// Makes a new recognizer at each call. Its handler does not fix a direction: handleSwipe() reads
// it from the recognizer when the swipe fires, which is why downGesture() can take this one and
// just turn it round.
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

// Builds a new view for m_currentPage instead of turning the old one, so the delegate and both
// swipes are attached each time. The order matters: takePicture() draws from m_PDFView,
// sendCacheImage() sends what was just cached, and updateUIComponent() then takes the spinner
// down.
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

// Brings the buttons and title in line with the page numbers. On page 1 of 7 of "a.pdf", 1 < 7
// turns next on, 1 >= 2 fails and turns previous off, and the title is "a.pdf(1/7)". Displays on
// the screen's view go away as well, but those on the navigation controller's view stay.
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

// Moves only to a target from 1 to m_totalPage: on page 7 of 7 a step of 1 gives 8 and the page
// stays. The buttons go off first, so they cannot start another change while the run loop turns
// below. The closing updateUIComponent() sets them again, also when nothing moved.
void ZKDocumentViewController::changePage(int64_t step, const char* hudText) {
    disablePageButtons();
    const int64_t target = m_currentPage + step;
    if (target >= 1 && target <= m_totalPage) {
        m_currentPage = target;
        auto hud = plat::ui::ProgressHUD::showHUDAddedTo(view(), true);
        hud->setMode(plat::ui::ProgressHUDMode::Text);
        hud->setLabelText(plat::localized(hudText));
        // Keeps the run loop turning for 0.5 s so the text can be seen before the new page is
        // built on this same thread.
        plat::RunLoop::current().runFor(kPageChangeSpin);
        if (isCurrentDocPDF()) {
            loadPDF();
        } else if (isCurrentDocPPT()) {
            // A slide not in yet leaves a request for slideWritten(); one that is in is cast now.
            // The flag is written at each change, so moving on to a finished slide cancels an
            // earlier request.
            m_castWhenSlideArrives = !showCurrentSlide();
            if (!m_castWhenSlideArrives) {
                castSlide();
            }
        }
        plat::ui::ProgressHUD::hideAllHUDsForView(view(), true);
    }
    updateUIComponent();
}

// While a drawing is open the page buttons are left out, so they cannot change the page under it.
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
    // The loading display may be up since the screen came.
    if (!navigation || plat::ui::ProgressHUD::HUDForView(navigation->view())) {
        return;
    }
    auto hud = plat::ui::ProgressHUD::showHUDAddedTo(navigation->view(), true);
    hud->setLabelText(plat::localized("Loading") + "...");
}

void ZKDocumentViewController::webViewDidFinishLoad(plat::web::WebView&) {
    std::weak_ptr<ZKDocumentViewController> weakSelf = self();
    // The delay gives the page time to draw after its load ends. The screen may be closed in that
    // time, hence the check when the block runs.
    plat::DispatchQueue::main().after(kCastDelayAfterLoad, [weakSelf] {
        auto screen = weakSelf.lock();
        if (!screen) {
            return;
        }
        screen->withPicture([weakSelf](std::optional<plat::Image> picture) {
            auto screen = weakSelf.lock();
            screen->setCacheImage(std::move(picture));
            screen->sendImageToSend();
            // Taken down in a later turn of the main queue, after the call that sends the picture.
            plat::DispatchQueue::main().async([weakSelf] {
                if (auto later = weakSelf.lock()) {
                    later->hideLoadingDisplay();
                }
            });
        });
    });
}

// showWaiting() may use either of these two views, depending on the document, so both are cleared.
void ZKDocumentViewController::hideLoadingDisplay() {
    plat::ui::ProgressHUD::hideAllHUDsForView(view(), true);
    if (auto navigation = navigationController()) {
        plat::ui::ProgressHUD::hideAllHUDsForView(navigation->view(), true);
    }
}

void ZKDocumentViewController::webViewDidFailLoadWithError(plat::web::WebView&, const plat::Error& error) {
    hideLoadingDisplay();
    Zorkon::showSimpleAlertMessageWithTitle(plat::localized("Error"), error.localizedDescription);
}

// Needs a navigation controller, whose view carries the display; each of the scroll methods that
// call this checks for one first.
void ZKDocumentViewController::castWebPage() {
    auto navigation = navigationController();
    auto hud = plat::ui::ProgressHUD::showHUDAddedTo(navigation->view(), true);
    hud->setLabelText(plat::localized("Sending") + "...");
    std::weak_ptr<ZKDocumentViewController> weakSelf = self();
    // Held apart from the screen, so the display can still come down if the screen is freed before
    // the queued task runs.
    std::weak_ptr<plat::ui::NavigationController> weakNavigation = navigation;
    withPicture([weakSelf, weakNavigation](std::optional<plat::Image> picture) {
        auto screen = weakSelf.lock();
        screen->setCacheImage(std::move(picture));
        screen->sendImageToSend();
        plat::DispatchQueue::main().async([weakNavigation] {
            if (auto later = weakNavigation.lock()) {
                plat::ui::ProgressHUD::hideAllHUDsForView(later->view(), true);
            }
        });
    });
}

// Begins a new round of the flag. A drag that stops dead casts in scrollViewDidEndDragging() and
// sets it; one that glides on leaves it false and casts in scrollViewDidEndDecelerating(). Either
// way one drag gives one cast.
void ZKDocumentViewController::scrollViewWillBeginDragging(plat::ui::ScrollView& scrollView) {
    if (isWebScrollView(scrollView)) {
        gDocumentViewerCastAtDragEnd = false;
    }
}

void ZKDocumentViewController::scrollViewDidEndDragging(plat::ui::ScrollView& scrollView, bool decelerate) {
    // With decelerate true the page is still moving, and a picture now would show a place it is
    // about to leave.
    if (!isWebScrollView(scrollView) || decelerate || !navigationController()) {
        return;
    }
    castWebPage();
    gDocumentViewerCastAtDragEnd = true;
}

void ZKDocumentViewController::scrollViewDidEndDecelerating(plat::ui::ScrollView& scrollView) {
    // isDragging() is true when the page was caught again while gliding; the end of that new drag
    // does the casting.
    if (!isWebScrollView(scrollView) || scrollView.isDragging() || gDocumentViewerCastAtDragEnd ||
        !navigationController()) {
        return;
    }
    castWebPage();
}

// Zooming is reported from two places: the web page's scroll view, and the one directly inside the
// slide view, known by its superview. A PDF page reports through contentViewDidEndZooming()
// instead.
void ZKDocumentViewController::scrollViewDidEndZooming(plat::ui::ScrollView& scrollView,
                                                       const std::shared_ptr<plat::ui::View>&, double) {
    if (isWebScrollView(scrollView) && navigationController()) {
        castWebPage();
    } else if (m_PPTImageView && scrollView.superview() == m_PPTImageView) {
        castSlide();
    }
}

void ZKDocumentViewController::drawingViewDidEndDrawing(ZKDrawingView&) {
    sendImageToSend();
}

void ZKDocumentViewController::drawingViewDidDisable(const std::shared_ptr<ZKDrawingView>& drawingView) {
    ZKWebViewController::drawingViewDidDisable(drawingView);
    std::weak_ptr<ZKDocumentViewController> weakSelf = self();
    withPicture([weakSelf](std::optional<plat::Image> picture) {
        auto screen = weakSelf.lock();
        // Without a new picture the cached one is kept, and that is what gets sent.
        if (picture) {
            screen->setCacheImage(std::move(picture));
        }
        screen->sendCacheImage();
    });
}

void ZKDocumentViewController::contentViewTouchesEnded(plat::documents::PdfPageView&,
                                                       const plat::ui::Touches& touches) {
    if (touches.size() == 1) {
        handleTap();
    }
}

// The page is pictured again first, as the cached picture still shows it at the scale it had
// before the zoom.
void ZKDocumentViewController::contentViewDidEndZooming(plat::documents::PdfPageView&) {
    setCacheImage(takePicture());
    sendImageToSend();
}
