#pragma once
// What the two UDP seekers share: opening their broadcast socket, the probe timer, sending one
// probe to every target, and the table of addresses already reported in this scan.

#include "platform/core/DispatchQueue.h"
#include "platform/core/DispatchTimer.h"
#include "platform/foundation/Data.h"
#include "platform/foundation/Error.h"
#include "platform/net/UdpSocket.h"

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace ZKSeekerSupport {

inline constexpr double kProbeInterval = 0.5;
inline constexpr long kProbeTag = 106;

// A broadcast socket bound to `port` (0: any free port) and receiving. When the bind fails,
// `bindFailed` runs on the default-priority global queue; the socket receives anyway.
std::shared_ptr<plat::net::UdpSocket> openSocket(std::weak_ptr<plat::net::UdpSocketDelegate> delegate,
                                                 const plat::DispatchQueue& queue, uint16_t port,
                                                 std::function<void()> bindFailed);

// The error a seeker reports when it cannot bind its socket: the port, in its user info and in words.
plat::Error bindError(const std::string& domain, const std::string& portKey, uint16_t port);

// A started timer on the default-priority global queue: at once, then every 0.5 s.
std::unique_ptr<plat::DispatchTimer> startProbeTimer(std::function<void()> fire);

// The given targets, or the broadcast address of every interface.
std::vector<std::string> probeTargets(const std::optional<std::vector<std::string>>& targets);

// Sends the bytes to `port` of each address in order; nothing without a socket.
void sendProbe(const std::shared_ptr<plat::net::UdpSocket>& socket, const plat::Data& bytes,
               const std::vector<std::string>& addresses, uint16_t port, double timeout);

// Receivers found in one scan, by address; the first one filed for an address stays.
template <typename Device>
class FoundTable {
public:
    // Files the device when its address is new; answers whether it did.
    bool insertIfNew(const std::string& address, const std::shared_ptr<Device>& device) {
        std::lock_guard guard(m_lock);
        return m_devices.emplace(address, device).second;
    }
    void clear() {
        std::lock_guard guard(m_lock);
        m_devices.clear();
    }
    std::vector<std::shared_ptr<Device>> devices() const {
        std::lock_guard guard(m_lock);
        std::vector<std::shared_ptr<Device>> all;
        for (const auto& [address, device] : m_devices) {
            all.push_back(device);
        }
        return all;
    }

private:
    mutable std::mutex m_lock;
    std::map<std::string, std::shared_ptr<Device>> m_devices;
};

}  // namespace ZKSeekerSupport
