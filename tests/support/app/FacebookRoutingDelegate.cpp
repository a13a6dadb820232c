/*
 * Passes an opened address and its source application straight to the active Facebook session and
 * returns that session's answer; the application and the annotation play no part in it.
 */
#include "tests/support/app/FacebookRoutingDelegate.h"

#include "platform/services/FacebookSession.h"

namespace support {

bool FacebookRoutingDelegate::applicationOpenURLSourceApplicationAnnotation(plat::ui::Application&,
                                                                            const plat::URL& url,
                                                                            const std::string& source,
                                                                            const plat::Value&) {
    return plat::services::FacebookSession::activeSession()->handleOpenURL(url, source);
}

}  // namespace support
