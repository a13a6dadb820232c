/*
 * Hands messages to a sender function supplied on connecting; replacing it while connected does
 * not announce a connection again.
 */
#include "platform/services/cast/CastChannel.h"

namespace plat::cast {

bool CastChannel::sendTextMessage(const std::string& message) {
    if (!m_sender) {
        return false;
    }
    m_sender(m_namespace, message);
    return true;
}

void CastChannel::connectChannel(Sender sender) {
    bool was = isConnected();
    m_sender = std::move(sender);
    if (!was) {
        didConnect();
    }
}

void CastChannel::disconnectChannel() {
    if (!m_sender) {
        return;
    }
    // Cleared first, so a message sent from didDisconnect() is refused.
    m_sender = nullptr;
    didDisconnect();
}

}  // namespace plat::cast
