#pragma once
// A screen that shows one web page, given by its address before it appears (the plain web
// screen of the storyboard "ZKPureWebViewController").

#include "platform/foundation/URL.h"

#include <optional>

class ZKWebPageScreen {
public:
    inline static const char* const kStoryboardName = "ZKPureWebViewController";

    virtual ~ZKWebPageScreen() = default;
    virtual void setUrl(std::optional<plat::URL> url) = 0;
    // The kind of page (4: the help page); screens that show one kind ignore it.
    virtual void setWebViewType(int type) { (void)type; }
};
