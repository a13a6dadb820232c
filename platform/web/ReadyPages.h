#pragma once
// Pages of a browser made ahead for its web views: a page is handed over ready for its first load
// (attached, its domains on and its renderer up). A page is made when a web view asks and none is
// ready, and one ahead when a web view closes its page (never beside a page still loading): a web
// view opening after another has closed starts its load at once.
// A page is made in a window of its own while another page taken from here is open, so that the
// open one keeps drawing; one made ahead as the last open page closes takes its place in its
// window instead, where its first document comes in sooner.
// A page is made with the look of the web view that closed last (its size, its screencast), so
// that the next view, likely alike, starts its load on a page that need not change first.
// Takers get pages in the order they asked, always through the main queue; a page's events are
// dropped until its taker sets a handler. The pages and takers belong to their browser: once it
// has ended they go, its takers hear so, and another browser's pages are never touched. Nothing
// here waits. Main thread only.

#include "platform/foundation/Value.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace plat::web {

class ChromiumBrowser;

class ReadyPages {
public:
    struct Look {
        plat::Value metrics;     // Emulation.setDeviceMetricsOverride's parameters; null: the window's size
        plat::Value screencast;  // Page.startScreencast's parameters; null: no screencast
        // Commands the page gets once its domains are on (its web view's bindings and scripts), so
        // that they are not sent on the way to its first load; none: its web view sends its own.
        std::vector<std::pair<std::string, plat::Value>> setup;
    };
    struct Page {
        std::string targetId;
        std::string sessionId;
        Look look;  // what the page was made with
    };
    // The page, or nothing and why; runs on the main queue.
    using Taken = std::function<void(std::optional<Page> page, const std::string& error)>;

    // Hands the browser's next ready page to `taken` (on the next main queue turn when one is
    // ready). Page and frame document requests of the page pause for its taker.
    static void take(const std::shared_ptr<ChromiumBrowser>& browser, Taken taken);
    // A page taken from here is about to close (its taker closes it once this returns); with
    // `makeNext`, the next page is made ahead, in its window if no other page taken is open.
    static void closing(const std::shared_ptr<ChromiumBrowser>& browser, bool makeNext);
    // Makes a page ahead unless one is ready or on its way, or the browser has ended.
    static void prepare(const std::shared_ptr<ChromiumBrowser>& browser);
    // Pages made from now on take this look.
    static void expectLook(Look look);
    // Whether a page of the browser is ready to be taken.
    static bool hasReadyPage(const std::shared_ptr<ChromiumBrowser>& browser);
};

}  // namespace plat::web
