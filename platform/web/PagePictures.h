#pragma once
// A Chromium web view's pictures of its page: the live frames of the page's screencast (decoded off
// the main thread at the size the view is shown at, the newest first, and made the layer's
// contents) and the screenshots a cast asks for. Nothing here waits for the page: a picture is
// asked, and taken when it comes on the main queue, only if nothing the frames may not show yet
// (a navigation, a scroll, a size or scale) changed meanwhile. While live, a frame stands for the
// page once drawn after the first screenshot since the last change; a page at rest sends no frames,
// and its newest stays trusted. Owns the screencast's state, the newest picture and the pictures on
// their way; the view owns it and lives as long. It asks the page through the session.

#include "platform/foundation/Value.h"
#include "platform/graphics/Image.h"
#include "platform/ui/View.h"

#include <atomic>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace plat::web {

class LiveFrameDecoder;
class PageSession;
class ScreencastFrame;

class PagePictures {
public:
    // The longest a picture waits for the page to draw a scroll (a hidden page draws no frames).
    static constexpr int kPaintWaitMs = 2000;

    // What the pictures need of their view.
    class Host {
    public:
        // The view the live frames are shown in (its layer's contents).
        virtual ui::View& picturesView() = 0;
        // Whether scrolls went to the page since it last drew: a picture waits for them.
        virtual bool picturesTakeUnflushedScrolls() = 0;
        // A live frame came for the layer.
        virtual void picturesLiveFrameCame() = 0;

    protected:
        ~Host() = default;
    };

    PagePictures(PageSession& session, Host& host);
    PagePictures(const PagePictures&) = delete;
    PagePictures& operator=(const PagePictures&) = delete;

    // The screencast's parameters, as a page made ahead starts it.
    static plat::Value screencastParams();
    // A script that resolves once the page has drawn two frames (or after kPaintWaitMs).
    static plat::Value paintedScript();

    // As the view's own calls of these names say (ChromiumWebView.h, WebView.h).
    void capture(const std::string& format, std::function<void(plat::Image)> done);
    plat::Image capturePicture();
    plat::Image newestPicture(std::function<void()> arrived);
    void capturePictureLater(std::function<void(plat::Image)> done);
    void setShowsLivePicture(bool shows);
    long liveFrameCount() const { return m_liveFrames; }
    long liveFrameDecodeCount() const { return *m_liveFrameDecodes; }
    long screenshotCount() const { return m_screenshots; }
    bool pictureOnItsWay() const { return m_pictureOnItsWay; }
    // Whether the page made the screencast of a view that was live at some time.
    bool everLive() const { return m_everLive; }
    // The page's screencast runs (or was asked to) for a live view.
    bool isScreencasting() const { return m_live && m_screencasting; }

    // The page as it opened: its screencast runs or not.
    void pageOpened(bool screencasting);
    // Starts or stops the page's screencast as the live picture asks.
    void syncScreencast();
    // A screencast frame came (Page.screencastFrame's parameters).
    void screencastFrame(const plat::Value& params);
    // Something the frames may not show yet changed (a navigation, a scroll, a size or scale): the
    // next picture is a screenshot, and only frames drawn after it stand for the page.
    void distrustLiveFrames();
    // The page's new document came in: the browser drops a screenshot asked before, asked again
    // at the next tick.
    void documentReplaced();
    // The view closed: the last picture stands for no page any more, and no picture is on its way.
    void closed();

private:
    // Asks for a picture for casting (after the page has drawn the scrolls sent).
    void askForPicture();
    // While live, the newest picture, where it stands for the page: drawn after the first
    // screenshot since the last change.
    std::optional<plat::Image> trustedLiveFrame() const;
    // A screencast frame or a cast's screenshot, drawn then (seconds since the epoch).
    void takeNewestPicture(std::string base64Jpeg, double drawnAt);
    // A screenshot of the page was taken: frames drawn from now on stand for it (see capturePicture()).
    void screenshotTaken();
    // Frames on their way to the layer are dropped, and a frame that waits for a draw waits no more.
    void dropFramesForLayer();
    void decodeNewestFrameForLayer();
    // The newest frame, decoded here on the main thread, becomes the layer's contents.
    void showNewestFrameNow();
    // The layer's contents are made when something first draws it: the newest frame, decoded then
    // (`shownMeanwhile` when there is none or it is no JPEG).
    void decodeNewestFrameWhenDrawn(std::shared_ptr<const plat::Image> shownMeanwhile);
    // The view's size on screen, in pixels (at least 1 x 1).
    std::pair<int, int> shownPixelSize() const;
    // In a window, neither it nor a view above it hidden.
    bool isShown() const;

    PageSession& m_session;
    Host& m_host;
    bool m_live = false;
    bool m_everLive = false;             // live at some time: the page made next screencasts
    bool m_screencasting = false;        // the page's screencast runs
    unsigned long m_screencastAsks = 0;  // a refused ask goes again only if none went since
    unsigned long m_changes = 0;         // things the frames may not show yet (distrustLiveFrames)
    bool m_pictureOnItsWay = false;
    long m_pictureAsk = 0;                   // the screenshot command on its way (0 while a script goes first)
    std::function<void()> m_pictureArrived;  // runs once a finished picture has come
    long m_liveFrames = 0;
    long m_screenshots = 0;
    std::shared_ptr<std::atomic<long>> m_liveFrameDecodes = std::make_shared<std::atomic<long>>(0);
    std::shared_ptr<ScreencastFrame> m_newestFrame;  // the newest picture: a frame, or a cast's screenshot
    std::shared_ptr<LiveFrameDecoder> m_frameDecoder;
    unsigned long m_layerFramesEpoch = 0;   // frames decoded for the layer in an older one are dropped
    bool m_layerWaitsForDraw = false;       // the layer's contents source decodes the newest frame
    bool m_layerShowsOldDocument = false;   // no picture of the page's new document is shown yet
    double m_newestFrameTime = 0;           // when Chromium drew it, seconds since the epoch
    unsigned long m_newestFrameChange = 0;  // m_changes when it came
    // Same clock: the first screenshot after the last change; infinite until there is one.
    double m_framesTrustedAfter = std::numeric_limits<double>::infinity();
};

}  // namespace plat::web
