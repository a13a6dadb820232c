/*
 * Holds the part of a web view that does not depend on the browser engine: creation, delegate
 * calls, document conversion, the sign shown in place of a page, and picture sizing. A load passes
 * the delegate first, then goes either straight to the engine's startLoad or through the resolver
 * on a background queue and back to the main queue. A generation number, raised by each new load,
 * lets late conversions be recognised and dropped. Derived classes supply the engine and call the
 * report methods here.
 */
#include "platform/web/WebView.h"

#include "platform/core/DispatchQueue.h"
#include "platform/foundation/Localized.h"
#include "platform/ui/Create.h"
#include "platform/ui/Label.h"
#include "platform/ui/MainThread.h"
#include "platform/ui/Screen.h"
#include "platform/web/ChromiumWebView.h"
#include "platform/web/WebErrors.h"
#include "platform/web/WebScrollView.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <mutex>

namespace plat::web {

namespace {

constexpr double kLoadingSignHeight = 40;
const plat::Color kSignColour{0.5, 0.5, 0.5, 1};

std::mutex g_mutex;  // guards the factory and the resolver

// A function-local static is built on first use, so a factory can be installed during start-up
// whatever the order of static initialisation. Callers hold g_mutex while they use the reference.
WebView::Factory& factory() {
    static WebView::Factory installed;
    return installed;
}

WebView::DocumentResolver& resolver() {
    static WebView::DocumentResolver installed;
    return installed;
}

// Bilinear resampling of premultiplied pixels.
plat::Image resampled(const plat::Image& source, int width, int height, double scale) {
    plat::Image result(width, height, scale);
    uint32_t* out = result.mutablePixels();
    // Source pixels per result pixel. Sampling goes by pixel centres: shrinking 4 pixels to 2
    // gives sx = 2, so x = 0 reads position 0.5, an even blend of pixels 0 and 1, and x = 1 reads
    // 2.5, a blend of 2 and 3. Clamping makes the borders repeat the edge pixel instead of reading
    // outside the image.
    double sx = double(source.width()) / width;
    double sy = double(source.height()) / height;
    for (int y = 0; y < height; ++y) {
        double fy = std::clamp((y + 0.5) * sy - 0.5, 0.0, double(source.height() - 1));
        int y0 = int(fy);
        int y1 = std::min(y0 + 1, source.height() - 1);
        double wy = fy - y0;
        for (int x = 0; x < width; ++x) {
            double fx = std::clamp((x + 0.5) * sx - 0.5, 0.0, double(source.width() - 1));
            int x0 = int(fx);
            int x1 = std::min(x0 + 1, source.width() - 1);
            double wx = fx - x0;
            std::array<uint32_t, 4> p{source.pixel(x0, y0), source.pixel(x1, y0), source.pixel(x0, y1),
                                      source.pixel(x1, y1)};
            uint32_t word = 0;
            // The four 8-bit channels are blended separately, first along x and then along y.
            // Alpha needs no special handling because the colours are already multiplied by it.
            for (int shift = 0; shift < 32; shift += 8) {
                auto c = [&](int i) { return double((p[size_t(i)] >> shift) & 0xff); };
                double top = c(0) + (c(1) - c(0)) * wx;
                double bottom = c(2) + (c(3) - c(2)) * wx;
                word |= uint32_t(std::lround(top + (bottom - top) * wy)) << shift;
            }
            out[size_t(y) * size_t(width) + size_t(x)] = word;
        }
    }
    return result;
}

}  // namespace

std::shared_ptr<WebView> WebView::create(const ui::Rect& frame) {
    ui::requireMainThread("WebView::create");
    // The factory is copied under the lock and called after it is released, so a factory may
    // itself call setFactory or create without deadlocking.
    Factory made;
    {
        std::lock_guard lock(g_mutex);
        made = factory();
    }
    return made ? made(frame) : ChromiumWebView::create(frame);
}

WebView::Factory WebView::setFactory(Factory installed) {
    std::lock_guard lock(g_mutex);
    return std::exchange(factory(), std::move(installed));
}

WebView::DocumentResolver WebView::setDocumentResolver(DocumentResolver installed) {
    std::lock_guard lock(g_mutex);
    return std::exchange(resolver(), std::move(installed));
}

bool WebView::needsDocumentResolver(const plat::URL& url) {
    if (!url.isFileURL()) {
        return false;
    }
    // The extension is lowered before comparing, so "Report.DOCX" matches "docx". The cast to
    // unsigned char matters because tolower is undefined for negative values.
    std::string extension = url.pathExtension();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    static const char* const kKinds[] = {"doc", "docx", "xls", "xlsx",  "ppt",     "pptx",
                                         "pps", "ppsx", "rtf", "pages", "numbers", "key"};
    return std::any_of(std::begin(kKinds), std::end(kKinds), [&](const char* kind) { return extension == kind; });
}

WebView::~WebView() = default;

void WebView::init() {
    View::init();
    setBackgroundColor(plat::Color::whiteColor());
    auto sign =
        ui::Label::create({0, bounds().height() / 2 - kLoadingSignHeight / 2, bounds().width(), kLoadingSignHeight});
    sign->setText(plat::localized("Loading") + "...");
    sign->setTextAlignment(plat::TextAlignment::Center);
    sign->setTextColor(kSignColour);
    sign->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleTopMargin |
                              ui::AutoresizingFlexibleBottomMargin);
    sign->setUserInteractionEnabled(false);
    addSubview(sign);
    m_sign = sign;
    m_signSaysLoading = true;
    // The scroll view needs a weak pointer to the private Page base. The aliasing constructor
    // makes one that shares this view's ownership, so the scroll view does not keep the web view
    // alive and its lock fails once the view has gone. It also means init() must run when a
    // shared_ptr already owns the view.
    auto self = std::static_pointer_cast<WebView>(shared_from_this());
    m_scrollView =
        WebScrollView::create(std::shared_ptr<WebScrollView::Page>(self, static_cast<Page*>(self.get())), bounds());
    m_scrollView->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
    addSubview(m_scrollView);
}

bool WebView::showsLoadingSign() const {
    return m_sign && m_signSaysLoading;
}

std::string WebView::signText() const {
    return m_sign ? m_sign->text() : "";
}

void WebView::pageDidShow() {
    if (m_sign) {
        std::exchange(m_sign, nullptr)->removeFromSuperview();
    }
}

// Over the page's picture and its scroll view, all of the view; touches go through to the view.
void WebView::showSign(const std::string& text) {
    // Takes away the previous sign first, so at most one is present. The new one is added last and
    // therefore lies over the scroll view.
    pageDidShow();
    auto sign = ui::Label::create(bounds());
    sign->setText(text);
    sign->setNumberOfLines(0);
    sign->setTextAlignment(plat::TextAlignment::Center);
    sign->setTextColor(kSignColour);
    sign->setBackgroundColor(plat::Color::whiteColor());
    sign->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
    sign->setUserInteractionEnabled(false);
    addSubview(sign);
    m_sign = sign;
    m_signSaysLoading = false;
}

std::shared_ptr<ui::ScrollView> WebView::scrollView() const {
    return m_scrollView;
}

void WebView::loadRequest(const URLRequest& request) {
    // The delegate is asked before any state changes, so a refused request leaves a running
    // conversion alone.
    if (!shouldStartLoad(request.absoluteString(), WebViewNavigationType::Other)) {
        return;
    }
    ++m_resolveGeneration;
    m_resolving = false;
    auto url = request.url();
    bool resolvable = false;
    if (url && needsDocumentResolver(*url)) {
        // The lock ends with this block, because resolveDocument takes the same non-recursive
        // mutex again.
        std::lock_guard lock(g_mutex);
        resolvable = bool(resolver());
    }
    if (resolvable) {
        resolveDocument(*url);
        return;
    }
    startLoad(request.absoluteString());
}

void WebView::resolveDocument(const plat::URL& file) {
    DocumentResolver resolve;
    {
        std::lock_guard lock(g_mutex);
        resolve = resolver();
    }
    m_resolving = true;
    // Taken before did-start is reported: if the delegate stops or starts a load inside that call,
    // the number moves on and this conversion's answer is dropped.
    unsigned generation = m_resolveGeneration;
    reportDidStart();
    auto weak = std::weak_ptr<WebView>(std::static_pointer_cast<WebView>(shared_from_this()));
    ResolvedDocument done = [weak, generation](std::optional<plat::URL> page, std::optional<plat::Error> error) {
        // The resolver may answer from any thread, so the answer hops to the main queue, where the
        // view's state is read and changed. Clearing m_resolving on the first answer makes a
        // second one do nothing.
        DispatchQueue::main().async([weak, generation, page = std::move(page), error = std::move(error)] {
            auto self = weak.lock();
            if (!self || generation != self->m_resolveGeneration || !self->m_resolving) {
                return;
            }
            self->m_resolving = false;
            if (!page) {
                self->reportDidFail(error.value_or(plat::Error{
                    kURLErrorDomain, kURLErrorFileDoesNotExist, "The document could not be converted.", {}}));
                return;
            }
            // Did-start went out before the conversion, so the engine's own start for the
            // converted page must not be reported again.
            self->m_startAlreadyReported = true;
            self->startLoad(page->absoluteString());
        });
    };
    DispatchQueue::global().async([resolve, file, done] { resolve(file, done); });
}

void WebView::loadHTMLString(const std::string& html, const std::optional<plat::URL>& baseURL) {
    ++m_resolveGeneration;
    m_resolving = false;
    if (html.empty()) {
        startLoad("about:blank");
        return;
    }
    (void)baseURL;  // a data page has no base of its own: relative links stay unresolved
    // Escaping is needed because a bare "#" would begin a fragment and cut the page short, and a
    // "%" would be read as an escape.
    startLoad("data:text/html;charset=utf-8," + plat::URL::percentEscape(html, plat::URL::kUnreservedCharacters));
}

std::optional<URLRequest> WebView::request() const {
    auto url = currentURL();
    if (!url || url->empty()) {
        return std::nullopt;
    }
    return URLRequest(*url);
}

std::optional<std::string> WebView::loadingURL() const {
    // A conversion also counts as loading, but the pending address comes from the engine; without
    // one, the current address is returned.
    if (auto pending = pendingURL(); pending && isLoading()) {
        return pending;
    }
    return currentURL();
}

void WebView::stopLoading() {
    if (m_resolving) {
        // Raising the number makes the resolver's late answer harmless, since the resolver itself
        // is not interrupted.
        ++m_resolveGeneration;
        m_resolving = false;
        reportDidFail(cancelledLoadError(""));
    }
    engineStopLoading();
}

bool WebView::isLoading() const {
    return m_resolving || engineIsLoading();
}

void WebView::setScalesPageToFit(bool scales) {
    if (scales == m_scalesPageToFit) {
        return;
    }
    m_scalesPageToFit = scales;
    // The engine hears of the change first, then the scroll view takes the page's metrics and
    // recomputes its zoom limits from the new setting.
    viewportDidChange();
    updateScrollView();
}

plat::Image WebView::pictureWithScale(double scale) {
    return sized(capturePicture(), scale);
}

plat::Image WebView::newestPictureWithScale(double scale, std::function<void()> arrived) {
    return sized(newestPicture(std::move(arrived)), scale);
}

void WebView::pictureWithScale(double scale, std::function<void(plat::Image)> done) {
    std::weak_ptr<WebView> weak = std::static_pointer_cast<WebView>(shared_from_this());
    capturePictureLater([weak, scale, done = std::move(done)](plat::Image picture) {
        // The callback still runs when the view has gone, with an empty picture, so a caller is
        // not left waiting on that account.
        auto self = weak.lock();
        done(self ? self->sized(std::move(picture), scale) : plat::Image());
    });
}

plat::Image WebView::sized(plat::Image picture, double scale) {
    if (scale <= 0) {
        scale = ui::Screen::mainScreen().scale();
    }
    if (picture.isEmpty()) {
        return picture;
    }
    // Bounds of 320 by 480 at scale 2 ask for 640 by 960 pixels. A picture already that size is
    // not resampled and just gets its scale set; empty bounds give an empty picture.
    int width = int(std::lround(bounds().width() * scale));
    int height = int(std::lround(bounds().height() * scale));
    if (width <= 0 || height <= 0) {
        return {};
    }
    if (picture.width() != width || picture.height() != height) {
        picture = resampled(picture, width, height, scale);
    }
    picture.setScale(scale);
    return picture;
}

void WebView::updateScrollView() {
    if (m_scrollView) {
        m_scrollView->update(pageMetrics());
    }
}

bool WebView::shouldStartLoad(const std::string& url, WebViewNavigationType type) {
    auto d = delegate();
    if (!d || !d->respondsToWebViewShouldStartLoadWithRequestNavigationType()) {
        return true;
    }
    // The delegate may drop the last outside reference to this view during the call; holding one
    // here keeps the view alive until it returns. The report methods below do the same.
    auto keep = shared_from_this();
    return d->webViewShouldStartLoadWithRequestNavigationType(*this, URLRequest(url), type);
}

bool WebView::takeStartAlreadyReported() {
    // Reading the flag clears it, so one conversion suppresses one did-start.
    return std::exchange(m_startAlreadyReported, false);
}

void WebView::reportDidStart() {
    if (auto d = delegate()) {
        auto keep = shared_from_this();
        d->webViewDidStartLoad(*this);
    }
}

void WebView::reportDidFinish() {
    if (auto d = delegate()) {
        auto keep = shared_from_this();
        d->webViewDidFinishLoad(*this);
    }
}

void WebView::reportDidFail(const plat::Error& error) {
    if (auto d = delegate()) {
        auto keep = shared_from_this();
        d->webViewDidFailLoadWithError(*this, error);
    }
}

void WebView::boundsSizeDidChange(const ui::Size& oldSize) {
    View::boundsSizeDidChange(oldSize);
    viewportDidChange();
}

}  // namespace plat::web
