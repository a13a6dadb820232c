#pragma once
// What the main screen needs of the sending web browser: the kind of page it shows and the
// page's address (set kind first, then address), whether it streams over HTTP, and its delegate,
// which it asks to mark the app's state on the TV. getServerUrl() is the address of the browser's
// own local page server, ready before its view loads.

#include "platform/foundation/URL.h"

#include <memory>
#include <optional>
#include <string>

class ZKStreamScreenDelegate {
public:
    virtual ~ZKStreamScreenDelegate() = default;
    virtual void sendRemoteMessages() = 0;
};

class ZKStreamScreen {
public:
    inline static const std::string kIdentifier = "streamViewControllerBase";

    virtual ~ZKStreamScreen() = default;
    virtual int webViewType() const = 0;
    virtual void setWebViewType(int type) = 0;
    virtual const std::optional<plat::URL>& docURL() const = 0;
    virtual void setDocURL(std::optional<plat::URL> url) = 0;
    virtual void setEnableHTTPStreaming(bool enable) = 0;
    virtual void setDelegate(std::weak_ptr<ZKStreamScreenDelegate> delegate) = 0;
    virtual std::string getServerUrl() = 0;
};
