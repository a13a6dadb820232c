/*
 * Each callback becomes one string in a single ordered list, and a test waits until the string it
 * expects is there. A service, TXT data or error that is kept is stored before its string is
 * appended, so a test that has seen the string can read the payload. The list is never cleared, so
 * waiting for something already logged succeeds. Nothing is locked: callbacks and waits are meant
 * to share the main thread, and logging an event also notes whether it came from elsewhere. The
 * macro at the end skips a test when no test daemon is announced in the environment.
 */
#pragma once
// Delegates that log what the multicast-DNS browser, resolver and publisher tell them, for the
// mDNS tests. Their calls arrive on the main queue, so the tests read them between waits.

#include "platform/core/ManualClock.h"
#include "platform/core/RunLoop.h"
#include "platform/net/NetServiceError.h"
#include "platform/net/ServiceBrowser.h"
#include "platform/net/ServicePublisher.h"
#include "platform/net/ServiceResolver.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace nettest {

// "found <name>", "removed <name>", "will search", "did not search <code>", ... in arrival order.
class MdnsRecorder : public plat::net::ServiceBrowserDelegate,
                     public plat::net::ServiceResolverDelegate,
                     public plat::net::ServicePublisherDelegate {
public:
    std::vector<std::string> events;
    // Grows only: a service reported as removed stays here, so a test can still resolve one that
    // has gone.
    std::vector<std::shared_ptr<plat::net::NetService>> found;
    std::shared_ptr<plat::net::NetService> resolved;
    std::vector<plat::Data> txtUpdates;
    // The latest failure's dictionary; a later failure of any kind replaces it.
    plat::Value error;
    // Stays true once a logged event has come from another thread, so one check at the end of a
    // test covers all events before it.
    bool offMainThread = false;

    bool has(const std::string& event) const { return std::find(events.begin(), events.end(), event) != events.end(); }
    // Matches the whole string, so a failure is awaited together with its code, as in "did not
    // resolve -72007".
    bool waitFor(const std::string& event) {
        return plat::testing::waitUntil([&] { return has(event); });
    }
    // Gives the earliest service found under this name, or null if there was none.
    std::shared_ptr<plat::net::NetService> foundNamed(const std::string& name) const {
        for (const auto& service : found) {
            if (service->name() == name) {
                return service;
            }
        }
        return nullptr;
    }

    void serviceBrowserWillSearch(plat::net::ServiceBrowser&) override { log("will search"); }
    void serviceBrowserDidFindService(plat::net::ServiceBrowser&, const std::shared_ptr<plat::net::NetService>& service,
                                      bool) override {
        found.push_back(service);
        log("found " + service->name());
    }
    void serviceBrowserDidRemoveService(plat::net::ServiceBrowser&,
                                        const std::shared_ptr<plat::net::NetService>& service, bool) override {
        log("removed " + service->name());
    }
    void serviceBrowserDidNotSearch(plat::net::ServiceBrowser&, const plat::Value& errorDict) override {
        failed("did not search", errorDict);
    }
    void serviceBrowserDidStopSearch(plat::net::ServiceBrowser&) override { log("did stop search"); }
    void serviceBrowserDidLoseDaemon(plat::net::ServiceBrowser&, const plat::Value& errorDict) override {
        failed("lost daemon", errorDict);
    }
    void serviceBrowserDidRegainDaemon(plat::net::ServiceBrowser&) override { log("daemon back"); }

    void serviceWillResolve(plat::net::ServiceResolver&) override { log("will resolve"); }
    void serviceDidResolveAddress(plat::net::ServiceResolver&,
                                  const std::shared_ptr<plat::net::NetService>& service) override {
        resolved = service;
        log("resolved");
    }
    void serviceDidNotResolve(plat::net::ServiceResolver&, const plat::Value& errorDict) override {
        failed("did not resolve", errorDict);
    }
    void serviceDidUpdateTXTRecordData(plat::net::ServiceResolver&, const plat::Data& data) override {
        txtUpdates.push_back(data);
        log("txt");
    }
    // Logs the same text as the publisher's stop below, so a recorder shared by a resolver and a
    // publisher cannot tell the two apart.
    void serviceDidStop(plat::net::ServiceResolver&) override { log("did stop"); }

    void serviceWillPublish(plat::net::ServicePublisher&) override { log("will publish"); }
    void serviceDidPublish(plat::net::ServicePublisher&) override { log("published"); }
    void serviceDidNotPublish(plat::net::ServicePublisher&, const plat::Value& errorDict) override {
        failed("did not publish", errorDict);
    }
    void serviceDidStop(plat::net::ServicePublisher&) override { log("did stop"); }

private:
    void log(const std::string& event) {
        offMainThread = offMainThread || !plat::RunLoop::isMainThread();
        events.push_back(event);
    }
    void failed(const std::string& what, const plat::Value& errorDict) {
        error = errorDict;
        // The code becomes part of the event: -72000 with "did not search" is logged as "did not
        // search -72000".
        log(what + " " + std::to_string(errorDict[plat::net::kNetServicesErrorCode].asInt64()));
    }
};

}  // namespace nettest

// The mDNS tests talk only to the daemon scripts/test-services.sh starts in a loopback-only
// namespace, never to one of the machine's.
#define REQUIRE_TEST_AVAHI()                                                                 \
    if (!std::getenv("LUMORA_TEST_AVAHI")) {                                                 \
        GTEST_SKIP() << "no test avahi-daemon: scripts/test.sh starts one when run as root"; \
    }
