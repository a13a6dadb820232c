#pragma once
// The app signed in to the fake Dropbox service as a user does it: the service's settings in the
// test's home, a test application whose delegate hands the browser's return to the app's own
// delegate, and the shared session made with the service's app key. The session, the secrets and
// the program hooks are reset on the way in and out.
//
//   support::DropboxSignIn signIn(home, dropbox, driver, ZKAppDelegate::create());
//   ASSERT_TRUE(signIn.link());

#include "platform/ui/ApplicationDelegate.h"
#include "platform/ui/Driver.h"
#include "tests/support/TestHome.h"
#include "tests/support/app/URLRoutingDelegate.h"
#include "tests/support/peers/FakeDropbox.h"

#include <memory>

namespace support {

class DropboxSignIn {
public:
    DropboxSignIn(const TestHome& home, FakeDropbox& dropbox, plat::ui::testing::Driver& driver,
                  std::shared_ptr<plat::ui::ApplicationDelegate> app);
    ~DropboxSignIn();
    DropboxSignIn(const DropboxSignIn&) = delete;
    DropboxSignIn& operator=(const DropboxSignIn&) = delete;

    // Starts the sign-in, approves it and waits until the session is linked; false when the return
    // to the app failed or the session did not link.
    bool link();
    // Approves the sign-in whose address the app opened last, as the user in the browser; the
    // status of the browser's return (0 when nothing answered).
    long approve();

private:
    FakeDropbox& m_dropbox;
    plat::ui::testing::Driver& m_driver;
    std::shared_ptr<URLRoutingDelegate> m_routing;
};

}  // namespace support
