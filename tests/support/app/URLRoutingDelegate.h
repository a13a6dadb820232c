#pragma once
// A test application's delegate that hands the addresses opened from outside (a sign-in's return)
// to the app's own delegate, as the launched app does, without launching the app itself.
//
//   driver.launch([routing = std::make_shared<support::URLRoutingDelegate>(ZKAppDelegate::create())] {
//       return routing;
//   });

#include "platform/ui/ApplicationDelegate.h"

#include <memory>
#include <string>

namespace support {

class URLRoutingDelegate : public plat::ui::ApplicationDelegate {
public:
    explicit URLRoutingDelegate(std::shared_ptr<plat::ui::ApplicationDelegate> app);

    bool applicationOpenURLSourceApplicationAnnotation(plat::ui::Application& application, const plat::URL& url,
                                                       const std::string& source,
                                                       const plat::Value& annotation) override;

private:
    std::shared_ptr<plat::ui::ApplicationDelegate> m_app;
};

}  // namespace support
