#pragma once
// Owns a Chromium web view's page layout: the size sent to the page, the layout it answers (the
// scroll view takes it), the scrolls and scales set here, and a finished load's did-finish, which
// waits for that layout. The main thread never waits on the page: a size change keeps the last
// page metrics until the page has taken the new size; a layout answer asked before a scroll, scale
// or size set here is asked again, one answer on its way at a time.

#include "platform/foundation/Value.h"
#include "platform/ui/Geometry.h"
#include "platform/web/WebView.h"

#include <functional>
#include <optional>
#include <utility>

namespace plat::web {

class PageSession;

class PageLayout {
public:
    // Frames of about 16 ms that a size change may take to reach the page.
    static constexpr int kViewportFrames = 60;

    // What the layout needs of its view.
    class Host {
    public:
        // The view's size in points, and whether the page is fitted to its width.
        virtual ui::Size layoutViewSize() const = 0;
        virtual bool layoutFitsWidth() const = 0;
        // Something the view's pictures may not show yet: a size, scroll or scale.
        virtual void layoutWillChange() = 0;
        // The page's layout came: the scroll view takes pageMetrics().
        virtual void layoutCame() = 0;
        // A dialog holds the page: it answers no layout until answered.
        virtual bool layoutHeldByDialog() const = 0;
        // The finished load waited for its layout: the delegate hears its did-finish now.
        virtual void layoutFinishedLoad() = 0;

    protected:
        ~Host() = default;
    };

    PageLayout(PageSession& session, Host& host) : m_session(session), m_host(host) {}
    PageLayout(const PageLayout&) = delete;
    PageLayout& operator=(const PageLayout&) = delete;

    // The page as it opened (the view's first, or one after its browser ended): the size it was
    // made with (null: none); nothing of an older page's is on its way.
    void pageOpened(const plat::Value& deviceMetrics);
    // The first size the page had for this view (null: none yet).
    const plat::Value& firstDeviceMetrics() const { return m_firstDeviceMetrics; }

    // The view's size or scaling changed: the page takes it, then its layout is asked.
    void viewportDidChange();
    // Asks for the page's layout; the scroll view takes it when it comes, unless a scroll, scale
    // or size was set after it was asked (then it is asked again).
    void refreshPageMetrics();
    // The page's last answer with the scrolls and scales set since; the view's size before any.
    PageMetrics pageMetrics(const ui::Size& viewSize) const;
    void scrollPageTo(const ui::Point& cssPosition);
    void setPageScale(double scale);
    // Whether scrolls were sent since the last round trip to the page; they count as flushed now.
    bool takeScrollsUnflushed() { return std::exchange(m_scrollsUnflushed, false); }

    // The page's load finished: its did-finish is told once the layout asked has come, at once
    // when none is on its way or a dialog holds the page.
    void finishOnceLaidOut();
    // A finished load that waits for its layout is told now (the page moves on, or a dialog holds
    // the layout's answer).
    void finishNow();
    // A finished load waits for its layout.
    bool holdsFinish() const { return m_finishAfterLayout; }

private:
    // Sends a size, then lets the page take it (a few frames); `then` runs once it has, unless the
    // size changed again meanwhile.
    void applyViewport(const plat::Value& metrics, std::function<void()> then);

    PageSession& m_session;
    Host& m_host;
    plat::Value m_pageDeviceMetrics;       // the size last sent to the page (null: none)
    plat::Value m_firstDeviceMetrics;      // the first size the page had for this view
    bool m_scrollsUnflushed = false;       // scrolls sent since the last round trip to the page
    unsigned long m_viewportChanges = 0;   // an older size's steps stop
    bool m_viewportSettling = false;       // a size's steps are on their way; they ask for the layout at their end
    std::optional<PageMetrics> m_metrics;  // the page's last answer, with the scrolls and scales set since
    unsigned long m_localSets = 0;         // scrolls, scales and sizes set here: an answer asked before is old
    bool m_metricsAsked = false;           // a layout answer is on its way
    bool m_metricsWanted = false;          // asked again meanwhile
    bool m_finishAfterLayout = false;      // the page finished loading; did-finish waits for its layout
};

}  // namespace plat::web
