#pragma once
// A test application's delegate that hands the social sign-in's return address to the active
// social session, as the app's delegate does, without launching the app itself.
//
//   driver.launch([] { return std::make_shared<support::FacebookRoutingDelegate>(); });

#include "platform/ui/ApplicationDelegate.h"

#include <string>

namespace support {

class FacebookRoutingDelegate : public plat::ui::ApplicationDelegate {
public:
    bool applicationOpenURLSourceApplicationAnnotation(plat::ui::Application& application, const plat::URL& url,
                                                       const std::string& source,
                                                       const plat::Value& annotation) override;
};

}  // namespace support
