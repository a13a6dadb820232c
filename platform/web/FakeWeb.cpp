/*
 * Swaps the web view factory for one making fake views while the object lives, and keeps the
 * scripted pages by URL.
 */
#include "platform/web/FakeWeb.h"

#include "platform/core/Assert.h"
#include "platform/web/FakeWebView.h"

namespace plat::web {

namespace {

FakeWeb* g_current = nullptr;

}  // namespace

FakeWeb::FakeWeb() {
    ZK_ASSERT(!g_current, "a fake web is already installed");
    g_current = this;
    m_previous = WebView::setFactory([](const ui::Rect& frame) { return FakeWebView::create(frame); });
}

FakeWeb::~FakeWeb() {
    WebView::setFactory(std::move(m_previous));
    g_current = nullptr;
}

FakeWeb* FakeWeb::current() {
    return g_current;
}

void FakeWeb::addPage(const std::string& url, FakeWebPage page) {
    m_pages[url] = std::move(page);
}

const FakeWebPage* FakeWeb::page(const std::string& url) const {
    auto found = m_pages.find(url);
    // The pointer stays valid as other pages are added, since map nodes do not move; adding the
    // same URL again overwrites the page behind it.
    return found == m_pages.end() ? nullptr : &found->second;
}

}  // namespace plat::web
