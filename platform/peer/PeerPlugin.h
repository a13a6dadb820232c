#pragma once
// A hook attached to a Peer. Peer::Receive hands each packet to the attached plugins in the order
// they were attached, on the caller's thread and with the peer unlocked, so a plugin may call the
// peer (send, close) from OnReceive.

#include "platform/peer/PeerTypes.h"

namespace plat::peer {

struct Packet;

class PeerPlugin {
public:
    virtual ~PeerPlugin() = default;
    // RR_STOP_PROCESSING_AND_DEALLOCATE drops the packet: later plugins and the caller of
    // Receive never see it.
    virtual PluginReceiveResult OnReceive(Packet* packet);
};

}  // namespace plat::peer
