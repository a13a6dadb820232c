/*
 * Gives the UDP seekers their common steps: open a broadcast socket, pick the targets, and send a
 * probe to them on a repeating timer. The functions keep no state; socket and timer belong to the
 * caller.
 */
#include "app/receivers/ZKSeekerSupport.h"

#include "app/receivers/ZKNetworkUtility.h"
#include "platform/foundation/Localized.h"

namespace ZKSeekerSupport {

std::shared_ptr<plat::net::UdpSocket> openSocket(std::weak_ptr<plat::net::UdpSocketDelegate> delegate,
                                                 const plat::DispatchQueue& queue, uint16_t port,
                                                 std::function<void()> bindFailed) {
    auto socket = plat::net::UdpSocket::create(std::move(delegate), queue);
    socket->enableBroadcast(true);
    // bind() returns an error when it fails. The callback goes to another queue, so it does not
    // run inside this call.
    if (socket->bind(port)) {
        plat::DispatchQueue::global().async(std::move(bindFailed));
    }
    socket->beginReceiving();
    return socket;
}

plat::Error bindError(const std::string& domain, const std::string& portKey, uint16_t port) {
    std::string text = plat::localized("Receivers cannot be looked for: UDP port %u is in use by another program.");
    // Only the first placeholder is filled, so port 5000 reads "UDP port 5000 is in use"; a
    // translation without "%u" is left as it is.
    if (auto at = text.find("%u"); at != std::string::npos) {
        text.replace(at, 2, std::to_string(port));
    }
    plat::Error error{domain, 1, text, plat::Value(Json::objectValue)};
    error.userInfo[portKey] = port;
    return error;
}

std::unique_ptr<plat::DispatchTimer> startProbeTimer(std::function<void()> fire) {
    auto timer = std::make_unique<plat::DispatchTimer>(plat::DispatchQueue::global(), kProbeInterval, std::move(fire));
    timer->start();
    return timer;
}

std::vector<std::string> probeTargets(const std::optional<std::vector<std::string>>& targets) {
    // An empty list that was given stays empty and probes nothing; only an absent one falls back
    // to broadcast.
    return targets ? *targets : ZKNetworkUtility::broadcastAddressForAllInterface();
}

void sendProbe(const std::shared_ptr<plat::net::UdpSocket>& socket, const plat::Data& bytes,
               const std::vector<std::string>& addresses, uint16_t port, double timeout) {
    if (!socket) {
        return;
    }
    for (const auto& address : addresses) {
        socket->send(bytes, address, port, timeout, kProbeTag);
    }
}

}  // namespace ZKSeekerSupport
