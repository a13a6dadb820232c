// The Chromium web view's input: touches and keys go to the page through its PageInput.

#include "platform/ui/ScrollView.h"
#include "platform/web/ChromiumWebView.h"
#include "platform/web/PageInput.h"

namespace plat::web {

PageInput& ChromiumWebView::pageInput() {
    if (!m_pageInput) {
        // The callback reads m_session at each send instead of keeping the session of the first
        // input, so this one PageInput, kept for later events, follows whichever session the view
        // holds then.
        m_pageInput = std::make_shared<PageInput>(
            [this](const std::string& method, const plat::Value& params) { m_session->send(method, params); });
    }
    return *m_pageInput;
}

void ChromiumWebView::touchesBegan(const ui::Touches& touches, const ui::Event&) {
    becomeFirstResponder();
    // The zoom is read anew for each event, since it can change between two touches of one
    // gesture.
    pageInput().touchesBegan(touches, *this, scrollView()->zoomScale());
}

void ChromiumWebView::touchesMoved(const ui::Touches& touches, const ui::Event&) {
    pageInput().touchesMoved(touches, *this, scrollView()->zoomScale());
}

void ChromiumWebView::touchesEnded(const ui::Touches& touches, const ui::Event&) {
    pageInput().touchesEnded(touches, *this, scrollView()->zoomScale());
}

void ChromiumWebView::touchesCancelled(const ui::Touches& touches, const ui::Event&) {
    // Unlike the other three, a cancel passes neither the view nor the zoom: it ends the touches
    // without giving the page a place.
    pageInput().touchesCancelled(touches);
}

void ChromiumWebView::insertText(const std::string& text) {
    pageInput().text(text);
}

void ChromiumWebView::deleteBackward() {
    pageInput().backspace();
}

void ChromiumWebView::insertReturn() {
    pageInput().returnKey();
}

void ChromiumWebView::editKey(EditKey key) {
    pageInput().editKey(key);
}

}  // namespace plat::web
