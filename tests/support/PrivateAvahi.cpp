/*
 * Runs a private D-Bus system bus and, on request, an avahi-daemon in a network namespace of its
 * own. The constructor writes the configuration, starts the bus, waits for its socket and only
 * then publishes the address in the environment, where the daemon and dbus-send find it. The bus
 * socket is a path in the file system, so it can be reached from both network namespaces.
 */
#include "tests/support/PrivateAvahi.h"

#include "tests/support/Subprocess.h"

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <stdexcept>
#include <thread>
#include <vector>

namespace support {

namespace {

// scripts/test-services.sh, found from the test data folder.
std::filesystem::path servicesScript() {
    // With /src/tests/data as the data folder this gives /src/scripts/test-services.sh.
    const char* data = std::getenv("LUMORA_TEST_DATA");
    return std::filesystem::path(data == nullptr ? "" : data).parent_path().parent_path() / "scripts" /
           "test-services.sh";
}

}  // namespace

PrivateAvahi::PrivateAvahi() {
    std::string pattern = (std::filesystem::temp_directory_path() / "lumora-avahi-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("no folder for the private avahi-daemon");
    }
    m_dir = pattern;
    // mkdtemp() makes the folder with mode 0700; processes running as another user must be able to
    // enter it too.
    chmod(m_dir.c_str(), 0755);
    // The second "bash" becomes $0, the script $1 and the folder $2; passed as arguments, the
    // paths need no quoting.
    const auto written =
        runProcess({"bash", "-c", "source \"$1\" && test_services_dir=\"$2\" && test_services_write_configs", "bash",
                    servicesScript().string(), m_dir.string()});
    if (written.exitCode != 0) {
        throw std::runtime_error("the daemon's configuration was not written: " + written.err);
    }
    m_bus = std::make_unique<BackgroundProcess>(
        std::vector<std::string>{"dbus-daemon", "--config-file=" + (m_dir / "dbus.conf").string(), "--nofork"},
        m_dir / "dbus.log");
    const auto socket = m_dir / "system_bus_socket";
    // Waits up to 100 * 50 ms = 5 s.
    for (int i = 0; i < 100 && !std::filesystem::exists(socket); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (!std::filesystem::exists(socket)) {
        throw std::runtime_error("the private system bus did not start");
    }
    m_address = "unix:path=" + socket.string();
    if (const char* previous = std::getenv("DBUS_SYSTEM_BUS_ADDRESS")) {
        m_previousAddress = previous;
    }
    setenv("DBUS_SYSTEM_BUS_ADDRESS", m_address.c_str(), 1);
}

PrivateAvahi::~PrivateAvahi() {
    // The daemon ends while its bus is still there; the namespace, a member, is deleted only after
    // this body.
    stopDaemon();
    m_bus.reset();
    if (m_previousAddress) {
        setenv("DBUS_SYSTEM_BUS_ADDRESS", m_previousAddress->c_str(), 1);
    } else {
        unsetenv("DBUS_SYSTEM_BUS_ADDRESS");
    }
    // A destructor must not throw, so a failed removal is ignored.
    std::error_code ignored;
    std::filesystem::remove_all(m_dir, ignored);
}

bool PrivateAvahi::startDaemon() {
    // Makes a second call a restart.
    stopDaemon();
    // A private /run/avahi-daemon keeps its pid file apart from any other daemon's.
    m_daemon = std::make_unique<BackgroundProcess>(
        std::vector<std::string>{"ip", "netns", "exec", m_namespace.name(), "unshare", "--mount", "--propagation",
                                 "private", "sh", "-c",
                                 "mkdir -p /run/avahi-daemon && mount -t tmpfs -o mode=0755 tmpfs /run/avahi-daemon && "
                                 "exec avahi-daemon --no-chroot --no-rlimits -f \"$1\"",
                                 "sh", (m_dir / "avahi-daemon.conf").string()},
        m_dir / "avahi.log");
    for (int i = 0; i < 200; ++i) {
        if (daemonRuns()) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // The process is kept even so; the next startDaemon() or the destructor stops it.
    return false;
}

void PrivateAvahi::stopDaemon() {
    if (m_daemon) {
        // Each program in the start command replaces itself with the next, so this process is the
        // daemon itself and not a shell around it.
        m_daemon->stop();
        m_daemon.reset();
    }
}

bool PrivateAvahi::daemonRuns() const {
    const auto state = runProcess({"dbus-send", "--system", "--print-reply", "--dest=org.freedesktop.Avahi", "/",
                                   "org.freedesktop.Avahi.Server.GetState"});
    // Fails while nobody answers on the bus, and also while Avahi is still registering, when its
    // state is 1 and not 2.
    return state.exitCode == 0 && state.out.find("int32 2") != std::string::npos;
}

}  // namespace support
