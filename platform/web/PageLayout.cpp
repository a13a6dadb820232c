#include "platform/web/PageLayout.h"

#include "platform/ui/Screen.h"
#include "platform/web/PageSession.h"

#include <string>
#include <utility>

namespace plat::web {

void PageLayout::pageOpened(const plat::Value& deviceMetrics) {
    m_pageDeviceMetrics = deviceMetrics;
    m_viewportSettling = false;
    m_metricsAsked = false;
    m_metricsWanted = false;
    m_finishAfterLayout = false;
    m_scrollsUnflushed = false;
}

void PageLayout::viewportDidChange() {
    if (!m_session.browser() || m_session.isOpening()) {
        return;
    }
    m_host.layoutWillChange();
    ++m_viewportChanges;
    ++m_localSets;
    // Chromium reads a size of 0 as no override at all (its window's size): an empty view keeps
    // the page at its last size.
    const ui::Size size = m_host.layoutViewSize();
    if (int(size.width) <= 0 || int(size.height) <= 0) {
        m_viewportSettling = false;
        if (m_finishAfterLayout) {
            refreshPageMetrics();
        }
        return;
    }
    plat::Value params = plat::Value(Json::objectValue);
    params["width"] = int(size.width);
    params["height"] = int(size.height);
    params["deviceScaleFactor"] = ui::Screen::mainScreen().scale();
    params["mobile"] = m_host.layoutFitsWidth();
    if (m_firstDeviceMetrics.isNull()) {
        m_firstDeviceMetrics = params;
    }
    // A page made ahead in this size, or one that has it already, need not change.
    if (!m_viewportSettling && params == m_pageDeviceMetrics) {
        refreshPageMetrics();
        return;
    }
    m_viewportSettling = true;
    // The steps' answers come only while the session, and so the view and this, live.
    auto fitted = [this, params] {
        applyViewport(params, [this] {
            m_viewportSettling = false;
            refreshPageMetrics();
        });
    };
    // A page that fits its width keeps its old scale (or loses its viewport) when resized in
    // place: it goes through the new size unscaled first, and is fitted again from there.
    if (m_host.layoutFitsWidth()) {
        plat::Value unscaled = params;
        unscaled["mobile"] = false;
        applyViewport(unscaled, fitted);
    } else {
        fitted();
    }
}

// The page learns of a new size a few frames later: the layout read after a change waits for it.
void PageLayout::applyViewport(const plat::Value& metrics, std::function<void()> then) {
    m_pageDeviceMetrics = metrics;
    m_session.send("Emulation.setDeviceMetricsOverride", metrics);
    const std::string width = std::to_string(metrics["width"].asInt());
    const std::string height = std::to_string(metrics["height"].asInt());
    plat::Value params = plat::Value(Json::objectValue);
    params["expression"] =
        "new Promise(done => { let frames = 0; const check = () => { const v = visualViewport;"
        " if ((Math.abs(v.width * v.scale - " +
        width + ") < 1 && Math.abs(v.height * v.scale - " + height + ") < 1) || ++frames > " +
        std::to_string(kViewportFrames) + ") done(frames); else setTimeout(check, 16); }; check(); })";
    params["awaitPromise"] = true;
    m_session.ask("Runtime.evaluate", params, [this, change = m_viewportChanges, then = std::move(then)](const auto&) {
        if (change == m_viewportChanges) {
            then();
        }
    });
}

void PageLayout::refreshPageMetrics() {
    if (!m_session.browser()) {
        return;
    }
    if (m_metricsAsked) {
        m_metricsWanted = true;
        return;
    }
    m_metricsAsked = true;
    m_session.ask("Page.getLayoutMetrics", {}, [this, asked = m_localSets](const std::optional<plat::Value>& layout) {
        m_metricsAsked = false;
        bool again = std::exchange(m_metricsWanted, false);
        if (layout && asked == m_localSets) {
            const plat::Value& content = (*layout)["cssContentSize"];
            const plat::Value& visual = (*layout)["cssVisualViewport"];
            PageMetrics metrics;
            metrics.documentSize = {content["width"].asDouble(), content["height"].asDouble()};
            metrics.scrollPosition = {visual["pageX"].asDouble(), visual["pageY"].asDouble()};
            metrics.pageScale = visual.get("scale", 1.0).asDouble();
            m_metrics = metrics;
            m_host.layoutCame();
        } else if (layout && !m_viewportSettling) {
            again = true;  // older than a scroll or scale set since; a size's steps ask themselves
        }
        if (again) {
            refreshPageMetrics();
        }
        if (!m_metricsAsked && !m_viewportSettling) {
            finishNow();
        }
    });
}

PageMetrics PageLayout::pageMetrics(const ui::Size& viewSize) const {
    if (m_metrics) {
        return *m_metrics;
    }
    PageMetrics metrics;
    metrics.documentSize = viewSize;
    return metrics;
}

void PageLayout::scrollPageTo(const ui::Point& cssPosition) {
    plat::Value params = plat::Value(Json::objectValue);
    params["expression"] =
        "window.scrollTo(" + std::to_string(cssPosition.x) + "," + std::to_string(cssPosition.y) + ")";
    m_session.send("Runtime.evaluate", params);
    m_scrollsUnflushed = true;
    ++m_localSets;
    if (m_metrics) {
        m_metrics->scrollPosition = cssPosition;
    }
    m_host.layoutWillChange();
}

void PageLayout::setPageScale(double scale) {
    plat::Value params = plat::Value(Json::objectValue);
    params["pageScaleFactor"] = scale;
    m_session.send("Emulation.setPageScaleFactor", params);
    ++m_localSets;
    if (m_metrics) {
        m_metrics->pageScale = scale;
    }
    m_host.layoutWillChange();
}

void PageLayout::finishOnceLaidOut() {
    if (m_metricsAsked && !m_host.layoutHeldByDialog()) {
        m_finishAfterLayout = true;
        return;
    }
    m_host.layoutFinishedLoad();
}

void PageLayout::finishNow() {
    if (std::exchange(m_finishAfterLayout, false)) {
        m_host.layoutFinishedLoad();
    }
}

}  // namespace plat::web
