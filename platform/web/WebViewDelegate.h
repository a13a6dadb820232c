#pragma once
// What a web view asks and tells its delegate, on the main queue. Load events come per frame: a
// page with one frame sends two did-start and two did-finish (or did-fail). A load the delegate
// refuses sends nothing at all.

#include "platform/foundation/Error.h"
#include "platform/web/URLRequest.h"

namespace plat::web {

class WebView;

// UIWebViewNavigationType's values.
enum class WebViewNavigationType {
    LinkClicked = 0,
    FormSubmitted = 1,
    BackForward = 2,
    Reload = 3,
    FormResubmitted = 4,
    Other = 5,
};

class WebViewDelegate {
public:
    virtual ~WebViewDelegate() = default;

    // webView:shouldStartLoadWithRequest:navigationType:
    virtual bool webViewShouldStartLoadWithRequestNavigationType(WebView&, const URLRequest&, WebViewNavigationType) {
        return true;
    }
    virtual bool respondsToWebViewShouldStartLoadWithRequestNavigationType() const { return false; }
    virtual void webViewDidStartLoad(WebView&) {}
    virtual bool respondsToWebViewDidStartLoad() const { return false; }
    virtual void webViewDidFinishLoad(WebView&) {}
    virtual bool respondsToWebViewDidFinishLoad() const { return false; }
    // webView:didFailLoadWithError:
    virtual void webViewDidFailLoadWithError(WebView&, const plat::Error&) {}
    virtual bool respondsToWebViewDidFailLoadWithError() const { return false; }
};

}  // namespace plat::web
