/*
 * Forwards one application callback to the wrapped delegate and returns its answer, sharing
 * ownership so that the delegate lives at least as long as the wrapper.
 */
#include "tests/support/app/URLRoutingDelegate.h"

#include <utility>

namespace support {

// `app` must not be null, since the forwarding call dereferences it directly.
URLRoutingDelegate::URLRoutingDelegate(std::shared_ptr<plat::ui::ApplicationDelegate> app) : m_app(std::move(app)) {}

bool URLRoutingDelegate::applicationOpenURLSourceApplicationAnnotation(plat::ui::Application& application,
                                                                       const plat::URL& url, const std::string& source,
                                                                       const plat::Value& annotation) {
    return m_app->applicationOpenURLSourceApplicationAnnotation(application, url, source, annotation);
}

}  // namespace support
