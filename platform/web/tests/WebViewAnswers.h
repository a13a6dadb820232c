#pragma once
// A web view's answers as a test waits for them: the main run loop turns (firing what is due on a
// manual clock) until the answer has come, for `realSeconds` at most.

#include "platform/core/ManualClock.h"
#include "platform/graphics/Image.h"
#include "platform/web/WebView.h"
#include "platform/web/WebViewDelegate.h"

#include <memory>
#include <optional>
#include <string>

namespace support {

// Loads the request and waits for the page's end: true once it has finished (every frame), false
// when it failed or did not end in time. The view's delegate is this wait's meanwhile.
inline bool loadPage(plat::web::WebView& view, const plat::web::URLRequest& request, double realSeconds = 20) {
    struct LoadEnd : plat::web::WebViewDelegate {
        bool finished = false;
        bool failed = false;
        void webViewDidFinishLoad(plat::web::WebView&) override { finished = true; }
        void webViewDidFailLoadWithError(plat::web::WebView&, const plat::Error&) override { failed = true; }
    };
    auto end = std::make_shared<LoadEnd>();
    const auto before = view.delegate();
    view.setDelegate(end);
    view.loadRequest(request);
    const bool finished =
        plat::testing::waitUntil([&] { return end->failed || (end->finished && !view.isLoading()); }, realSeconds) &&
        !end->failed;
    view.setDelegate(before);
    return finished;
}

// evaluateJavaScript's answer; "<error> " and its text for an error, "<no answer>" when none came.
inline std::string pageAnswer(plat::web::WebView& view, const std::string& script, double realSeconds = 20) {
    auto answer = std::make_shared<std::optional<std::string>>();
    view.evaluateJavaScript(script, [answer](const std::string& text, const std::optional<plat::Error>& error) {
        *answer = error ? "<error> " + error->localizedDescription : text;
    });
    plat::testing::waitUntil([&] { return answer->has_value(); }, realSeconds);
    return answer->value_or("<no answer>");
}

// pictureWithScale(scale, done)'s picture: the page as it is now; empty when none came.
inline plat::Image pagePicture(plat::web::WebView& view, double scale, double realSeconds = 20) {
    auto picture = std::make_shared<std::optional<plat::Image>>();
    view.pictureWithScale(scale, [picture](plat::Image taken) { *picture = std::move(taken); });
    plat::testing::waitUntil([&] { return picture->has_value(); }, realSeconds);
    return picture->value_or(plat::Image());
}

}  // namespace support
