/*
 * Lets each packet through by default; a derived plugin overrides this to act.
 */
#include "platform/peer/PeerPlugin.h"

namespace plat::peer {

PluginReceiveResult PeerPlugin::OnReceive(Packet*) {
    return RR_CONTINUE_PROCESSING;
}

}  // namespace plat::peer
