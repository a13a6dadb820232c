/*
 * Drives a sign-in to the fake Dropbox service from end to end. The constructor writes the
 * settings, clears old state, launches the app and only then creates the shared session; link()
 * starts the sign-in, and approve() plays the browser's part with the address the driver saw
 * opened last.
 */
#include "tests/support/app/DropboxSignIn.h"

#include "platform/core/ManualClock.h"
#include "platform/foundation/ProgramHooks.h"
#include "platform/services/DropboxSession.h"
#include "platform/services/SecretStore.h"
#include "platform/ui/InstallProgramHooks.h"
#include "tests/support/peers/BrowserVisit.h"

#include <utility>

namespace support {

using plat::services::DropboxSession;

DropboxSignIn::DropboxSignIn(const TestHome& home, FakeDropbox& dropbox, plat::ui::testing::Driver& driver,
                             std::shared_ptr<plat::ui::ApplicationDelegate> app)
    : m_dropbox(dropbox), m_driver(driver), m_routing(std::make_shared<URLRoutingDelegate>(std::move(app))) {
    home.writeConfig(dropbox.settings());
    plat::services::SecretStore::resetForTesting(false);
    DropboxSession::resetForTesting();
    plat::ui::installProgramHooks();
    m_driver.launch([routing = m_routing] { return routing; });
    DropboxSession::setSharedSession(DropboxSession::create("testappkey00001", "testappsecret01", "dropbox"));
}

DropboxSignIn::~DropboxSignIn() {
    DropboxSession::resetForTesting();
    plat::services::SecretStore::resetForTesting(false);
    plat::installProgramHooks({});
}

// A return status other than 200 ends this at once, without waiting for the session to link.
bool DropboxSignIn::link() {
    DropboxSession::sharedSession()->linkFromController(nullptr);
    return approve() == 200 && plat::testing::waitUntil([] { return DropboxSession::sharedSession()->isLinked(); });
}

long DropboxSignIn::approve() {
    // Needs a sign-in already started: with no address opened there is nothing to approve, and the
    // result is 0.
    const auto opened = m_driver.openedURLs();
    return opened.empty() ? 0 : visitAsBrowser(m_dropbox.approve(opened.back()));
}

}  // namespace support
