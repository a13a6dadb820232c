#include "platform/web/PagePictures.h"

#include "platform/core/DispatchQueue.h"
#include "platform/foundation/Base64.h"
#include "platform/graphics/JpegCodec.h"
#include "platform/graphics/PngCodec.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Screen.h"
#include "platform/web/ChromiumBrowser.h"
#include "platform/web/LiveFrameDecoder.h"
#include "platform/web/PageSession.h"
#include "platform/web/ScreencastFrame.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <utility>

namespace plat::web {

namespace {

constexpr int kJpegQuality = 90;

// The clock of the screencast frames' timestamps.
double secondsSinceEpoch() {
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

plat::Value screenshotParams(const std::string& format) {
    plat::Value params = plat::Value(Json::objectValue);
    params["format"] = format;
    params["optimizeForSpeed"] = true;
    if (format == "jpeg") {
        params["quality"] = kJpegQuality;
    }
    return params;
}

std::optional<plat::Image> decodedShot(const plat::Value& shot, const std::string& format) {
    auto bytes = plat::base64Decode(shot["data"].asString());
    if (!bytes) {
        return std::nullopt;
    }
    auto image = format == "jpeg" ? plat::decodeJPEG(*bytes) : plat::decodePNG(*bytes);
    if (image) {
        image->setScale(ui::Screen::mainScreen().scale());
    }
    return image;
}

}  // namespace

PagePictures::PagePictures(PageSession& session, Host& host)
    : m_session(session), m_host(host), m_frameDecoder(LiveFrameDecoder::create()) {}

plat::Value PagePictures::screencastParams() {
    plat::Value params = plat::Value(Json::objectValue);
    params["format"] = "jpeg";
    params["quality"] = kJpegQuality;
    params["everyNthFrame"] = 1;
    return params;
}

void PagePictures::pageOpened(bool screencasting) {
    m_screencasting = screencasting;
}

// The browser drops a screenshot asked of the page before: the next tick asks again. The new
// document's first picture is decoded at once on the main thread, so that it shows without waiting
// for the decoding thread and the main queue in turn.
void PagePictures::documentReplaced() {
    m_layerShowsOldDocument = true;
    if (m_pictureAsk != 0 && m_session.browser()) {
        m_session.browser()->abandon(std::exchange(m_pictureAsk, 0));
        m_pictureOnItsWay = false;
    }
}

// A cast gets no picture until a page shows again.
void PagePictures::closed() {
    m_pictureOnItsWay = false;
    m_pictureArrived = nullptr;
    m_newestFrame.reset();
    distrustLiveFrames();
}

// Scrolls go to the page without waiting. A screenshot forces a frame at once, drawn with what is
// painted by then (under load, not yet what the scroll uncovers): so the page first draws two
// frames, as the second starts only once the first, with the scroll, is on screen.
plat::Value PagePictures::paintedScript() {
    plat::Value painted = plat::Value(Json::objectValue);
    painted["expression"] =
        "new Promise(done => { const late = setTimeout(done, " + std::to_string(kPaintWaitMs) +
        "); requestAnimationFrame(() => requestAnimationFrame(() => { clearTimeout(late); done(); })); })";
    painted["awaitPromise"] = true;
    return painted;
}

// The answer reaches `done` unless close() has given it its empty picture already.
void PagePictures::capture(const std::string& format, std::function<void(plat::Image)> done) {
    auto taken = std::make_shared<std::function<void(plat::Image)>>(std::move(done));
    if (!m_session.browser()) {
        DispatchQueue::main().async([taken] { (*taken)(plat::Image()); });
        return;
    }
    const long owed = m_session.owe([taken] { (*taken)(plat::Image()); });
    auto shoot = [this, format, owed, taken] {
        m_session.askOnceIn("Page.captureScreenshot", screenshotParams(format),
                            [this, format, owed, taken](const std::optional<plat::Value>& shot) {
                                if (!m_session.settle(owed)) {
                                    return;
                                }
                                auto picture = shot ? decodedShot(*shot, format) : std::nullopt;
                                if (picture) {
                                    screenshotTaken();
                                }
                                (*taken)(picture.value_or(plat::Image()));
                            });
    };
    if (m_host.picturesTakeUnflushedScrolls()) {
        m_session.ask("Runtime.evaluate", paintedScript(), [shoot](const auto&) { shoot(); });
    } else {
        shoot();
    }
}

std::optional<plat::Image> PagePictures::trustedLiveFrame() const {
    if (m_live && m_newestFrame && m_newestFrameTime >= m_framesTrustedAfter) {
        if (auto frame = m_newestFrame->image()) {
            return *frame;
        }
    }
    return std::nullopt;
}

// Frames drawn from now on show the page the screenshot shows, or a later look of it. Later
// screenshots leave the mark alone: a page at rest sends no frames, and its newest stays trusted.
void PagePictures::screenshotTaken() {
    ++m_screenshots;
    if (m_framesTrustedAfter == std::numeric_limits<double>::infinity()) {
        m_framesTrustedAfter = secondsSinceEpoch();
    }
}

// The newest picture the browser sent, where it stands for the page: a trusted frame while live,
// else the last screenshot if nothing changed since it was asked. Otherwise none, and (as a page
// that is not live may change unseen, also then) a new one is asked for, which a later call gets.
plat::Image PagePictures::capturePicture() {
    if (auto frame = trustedLiveFrame()) {
        return *frame;
    }
    std::shared_ptr<const plat::Image> standing;
    if (!m_live && m_newestFrame && m_newestFrameChange == m_changes) {
        standing = m_newestFrame->image();
    }
    askForPicture();
    return standing ? *standing : plat::Image();
}

void PagePictures::capturePictureLater(std::function<void(plat::Image)> done) {
    if (auto frame = trustedLiveFrame()) {
        done(*frame);
        return;
    }
    capture("png", std::move(done));
}

// While live, the newest picture the browser sent, once it stands for the page: a page at rest
// costs nothing. Without frames (not live), a page may change unseen: each picture is taken anew,
// and the one asked last is handed over while the next is on its way.
plat::Image PagePictures::newestPicture(std::function<void()> arrived) {
    if (auto frame = trustedLiveFrame()) {
        return *frame;
    }
    std::optional<plat::Image> finished;
    if (!m_live && !m_pictureOnItsWay && m_newestFrame && m_newestFrameChange == m_changes) {
        if (auto image = std::exchange(m_newestFrame, nullptr)->image()) {
            finished = *image;
        }
    }
    askForPicture();
    if (finished) {
        return *finished;
    }
    if (arrived) {
        m_pictureArrived = std::move(arrived);
    }
    return {};
}

// The answer stands for the page only if nothing changed while it was on its way: then it is the
// newest picture (the window's too, while live), and frames drawn after it stand for the page.
void PagePictures::askForPicture() {
    if (!m_session.browser() || m_session.isOpening() || m_pictureOnItsWay) {
        return;
    }
    m_pictureOnItsWay = true;
    // A JPEG like the live frames'.
    auto shoot = [this, change = m_changes] {
        m_pictureAsk = m_session.ask("Page.captureScreenshot", screenshotParams("jpeg"),
                                     [this, change](const std::optional<plat::Value>& shot) {
                                         m_pictureOnItsWay = false;
                                         m_pictureAsk = 0;
                                         if (!shot || change != m_changes) {
                                             return;
                                         }
                                         screenshotTaken();
                                         takeNewestPicture((*shot)["data"].asString(), secondsSinceEpoch());
                                         if (auto arrived = std::exchange(m_pictureArrived, nullptr)) {
                                             arrived();
                                         }
                                     });
    };
    if (m_host.picturesTakeUnflushedScrolls()) {
        m_session.ask("Runtime.evaluate", paintedScript(), [shoot](const auto&) { shoot(); });
    } else {
        shoot();
    }
}

void PagePictures::distrustLiveFrames() {
    ++m_changes;
    m_framesTrustedAfter = std::numeric_limits<double>::infinity();
}

void PagePictures::setShowsLivePicture(bool shows) {
    if (shows == m_live) {
        return;
    }
    m_live = shows;
    m_everLive = m_everLive || shows;
    m_newestFrame.reset();
    distrustLiveFrames();
    dropFramesForLayer();
    syncScreencast();
    if (!shows) {
        m_session.firstPictureCame();  // none comes
    }
}

// A page made ahead may come with its screencast on.
// An ask that meets a new document on its way in is refused, and the screencast neither starts
// nor stops: the page would keep its first picture. It goes again then, unless a newer one went.
void PagePictures::syncScreencast() {
    if (!m_session.browser() || m_session.isOpening() || m_live == m_screencasting) {
        return;
    }
    m_screencasting = m_live;
    m_session.askOnceIn(m_live ? "Page.startScreencast" : "Page.stopScreencast",
                        m_live ? screencastParams() : plat::Value(), nullptr,
                        [this, asked = ++m_screencastAsks] { return asked == m_screencastAsks; });
}

// The browser object acknowledges the frame. A frame the view shows is decoded off the main thread
// at the size it is shown at, unless a newer one overtakes it first; one that nothing shows is
// decoded if something draws the layer. A picture for a cast decodes the newest at full size.
void PagePictures::screencastFrame(const plat::Value& params) {
    if (!m_live) {
        return;
    }
    ++m_liveFrames;
    takeNewestPicture(params["data"].asString(), params["metadata"].get("timestamp", 0.0).asDouble());
    m_session.firstPictureCame();
}

// One place for the page's newest picture: what the window shows and what a cast sends. A picture
// drawn before the newest is dropped; the same picture again only stays newer.
void PagePictures::takeNewestPicture(std::string base64Jpeg, double drawnAt) {
    if (m_newestFrame && drawnAt < m_newestFrameTime) {
        return;
    }
    m_newestFrameTime = drawnAt;
    m_newestFrameChange = m_changes;
    if (m_newestFrame && m_newestFrame->base64Jpeg() == base64Jpeg) {
        return;
    }
    m_newestFrame =
        std::make_shared<ScreencastFrame>(std::move(base64Jpeg), ui::Screen::mainScreen().scale(), m_liveFrameDecodes);
    if (!m_live) {
        return;
    }
    m_host.picturesLiveFrameCame();
    if (isShown() && std::exchange(m_layerShowsOldDocument, false)) {
        showNewestFrameNow();
    } else if (isShown()) {
        decodeNewestFrameForLayer();
    } else if (!m_layerWaitsForDraw) {
        decodeNewestFrameWhenDrawn(m_host.picturesView().layer()->contents());
    }
}

void PagePictures::showNewestFrameNow() {
    dropFramesForLayer();  // older frames on their way
    const auto [width, height] = shownPixelSize();
    if (auto picture = m_newestFrame->imageAtLeast(width, height)) {
        m_host.picturesView().layer()->setContents(std::move(picture));
    }
}

void PagePictures::decodeNewestFrameForLayer() {
    if (!m_live || !m_newestFrame) {
        return;
    }
    const auto [width, height] = shownPixelSize();
    // The view owns this: while it lives, so does this.
    std::weak_ptr<ui::View> weak = m_host.picturesView().shared_from_this();
    auto shown = m_layerWaitsForDraw ? nullptr : m_host.picturesView().layer()->contents();
    m_frameDecoder->decode(m_newestFrame, width, height, std::move(shown),
                           [this, weak, epoch = m_layerFramesEpoch](std::shared_ptr<const plat::Image> picture) {
                               auto view = weak.lock();
                               if (!view || !picture || m_layerFramesEpoch != epoch) {
                                   return;
                               }
                               if (m_layerWaitsForDraw) {
                                   decodeNewestFrameWhenDrawn(std::move(picture));
                               } else {
                                   view->layer()->setContents(std::move(picture));
                               }
                           });
}

void PagePictures::decodeNewestFrameWhenDrawn(std::shared_ptr<const plat::Image> shownMeanwhile) {
    m_layerWaitsForDraw = true;
    std::weak_ptr<ui::View> weak = m_host.picturesView().shared_from_this();
    m_host.picturesView().layer()->setContentsSource(
        [this, weak, epoch = m_layerFramesEpoch, shownMeanwhile = std::move(shownMeanwhile)] {
            auto view = weak.lock();
            if (!view || m_layerFramesEpoch != epoch || !m_layerWaitsForDraw) {
                return shownMeanwhile;
            }
            m_layerWaitsForDraw = false;
            if (!m_live || !m_newestFrame) {
                return shownMeanwhile;
            }
            // Decoded here, on the drawing thread: the draw shows the newest frame, not an older one.
            const auto [width, height] = shownPixelSize();
            auto newest = m_newestFrame->imageAtLeast(width, height);
            return newest ? newest : shownMeanwhile;
        });
}

std::pair<int, int> PagePictures::shownPixelSize() const {
    const ui::View& view = m_host.picturesView();
    const ui::Rect shown = view.convertRectToView(view.bounds(), nullptr);
    const double scale = ui::Screen::mainScreen().scale();
    return {std::max(1, int(std::ceil(shown.width() * scale - 1e-6))),
            std::max(1, int(std::ceil(shown.height() * scale - 1e-6)))};
}

void PagePictures::dropFramesForLayer() {
    ++m_layerFramesEpoch;
    m_layerWaitsForDraw = false;
}

bool PagePictures::isShown() const {
    const ui::View& shown = m_host.picturesView();
    if (!shown.window()) {
        return false;
    }
    for (std::shared_ptr<const ui::View> view = shown.shared_from_this(); view; view = view->superview()) {
        if (view->isHidden()) {
            return false;
        }
    }
    return true;
}

}  // namespace plat::web
