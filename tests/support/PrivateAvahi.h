#pragma once
// A system bus and an avahi-daemon of one test's own: the daemon runs in a loopback-only network
// namespace of its own, with the configuration scripts/test-services.sh writes for the shared one,
// so the test may stop and start it without disturbing the suites that share the other. The test
// process and the programs it starts reach it through DBUS_SYSTEM_BUS_ADDRESS, set while the
// object lives and restored when it goes. Needs root.

#include "tests/support/BackgroundProcess.h"
#include "tests/support/NetNamespace.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace support {

class PrivateAvahi {
public:
    // Starts the bus; throws std::runtime_error when it cannot.
    PrivateAvahi();
    ~PrivateAvahi();
    PrivateAvahi(const PrivateAvahi&) = delete;
    PrivateAvahi& operator=(const PrivateAvahi&) = delete;

    // Starts the daemon and waits (real time, up to 10 s) until it runs; false when it did not.
    bool startDaemon();
    // Stops the daemon (it says goodbye on the bus) and waits for it to end.
    void stopDaemon();

private:
    bool daemonRuns() const;

    std::filesystem::path m_dir;
    std::string m_address;
    std::optional<std::string> m_previousAddress;
    NetNamespace m_namespace;
    std::unique_ptr<BackgroundProcess> m_bus;
    std::unique_ptr<BackgroundProcess> m_daemon;
};

}  // namespace support
