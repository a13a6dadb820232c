// PeerHost's closes: the one its peer waits for, the one in the background with its goodbyes'
// deadlines, and the hand-over to a peer that starts on its port meanwhile.
#include "platform/core/Clock.h"
#include "platform/peer/MessageIdentifiers.h"
#include "platform/peer/PeerHost.h"
#include "platform/peer/TrafficWait.h"

#include <enet/enet.h>

#include <algorithm>
#include <cmath>
#include <utility>

namespace plat::peer {

bool PeerHost::takeOver(unsigned short maxConnections, PeerSettings settings) {
    if (m_host->peerCount < maxConnections + 1u) {
        return false;
    }
    m_maxConnections = maxConnections;
    m_settings = std::move(settings);
    m_closing = false;
    m_queue.clear();
    return true;
}

bool PeerHost::closeInBackground(unsigned blockDurationMs) {
    closeAll();
    m_closing = true;
    m_queue.clear();
    const double closeBy = Clock::now() + blockDurationMs / 1000.0;
    for (auto& [peer, connection] : m_connections) {
        connection.closeBy = closeBy;
    }
    if (m_connections.empty()) {
        m_farewell.done();
        return false;
    }
    m_farewell = Farewells::begin();
    return true;
}

unsigned PeerHost::remainingFarewellMs() const {
    double last = Clock::now();
    for (const auto& [peer, connection] : m_connections) {
        last = std::max(last, connection.closeBy.value_or(last));
    }
    return static_cast<unsigned>(std::ceil((last - Clock::now()) * 1000.0));
}

bool PeerHost::serviceFarewell() {
    service();
    m_queue.clear();
    return farewellCount() == 0;
}

void PeerHost::shutdown(unsigned blockDurationMs, EnetLibrary::Scope& enet) {
    closeAll();
    // What was queued goes out, and the other sides answer the notices, within the wait. Their
    // answers are real traffic: under a manual clock the wait runs on real time, as waitUntil()
    // does, and moves no virtual time, so that a close does not give up before anyone could answer.
    const bool manual = Clock::isManual();
    const auto now = [manual] { return manual ? Clock::realNow() : Clock::now(); };
    const double deadline = now() + blockDurationMs / 1000.0;
    while (closingAny() && now() < deadline) {
        service();
        if (!closingAny()) {
            break;
        }
        const double slice = nextTimerSlice();
        enet.unlock();
        if (manual) {
            // ENet's resend times stand still with the clock: only the other sides' answers count.
            pollSocket(m_host->socket, std::min(kLongestWaitSlice, deadline - now()));
        } else {
            awaitTraffic(m_host->socket, deadline, slice);
        }
        enet.lock();
    }
}

void PeerHost::closeAll() {
    for (auto it = m_connections.begin(); it != m_connections.end();) {
        ENetPeer* peer = it->first;
        if (it->second.stage != Connection::Stage::Closing) {
            close(peer);
            it->second.stage = Connection::Stage::Closing;
        }
        // A peer ENet had not connected yet is gone at once.
        it = peer->state == ENET_PEER_STATE_DISCONNECTED ? m_connections.erase(it) : std::next(it);
    }
    flush();
}

bool PeerHost::closingAny() const {
    return std::any_of(m_connections.begin(), m_connections.end(),
                       [](const auto& entry) { return entry.second.stage == Connection::Stage::Closing; });
}

size_t PeerHost::farewellCount() const {
    return std::count_if(m_connections.begin(), m_connections.end(),
                         [](const auto& entry) { return entry.second.closeBy.has_value(); });
}

void PeerHost::expireFarewells() {
    const double now = Clock::now();
    for (auto it = m_connections.begin(); it != m_connections.end();) {
        // A nanosecond's slack, as for the attempts.
        if (it->second.closeBy && now + 1e-9 >= *it->second.closeBy) {
            enet_peer_disconnect_now(it->first, ID_DISCONNECTION_NOTIFICATION);
            it = m_connections.erase(it);
        } else {
            ++it;
        }
    }
    if (m_farewell.isHeld() && farewellCount() == 0) {
        m_farewell.done();
    }
}

void PeerHost::close(ENetPeer* peer) {
    // After what is queued for the other side: ENet sends the notice once all of it is acknowledged.
    enet_peer_disconnect_later(peer, ID_DISCONNECTION_NOTIFICATION);
}

}  // namespace plat::peer
