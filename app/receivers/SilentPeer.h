#pragma once
// How a receiver's connection ended when the receiver went silent without closing it (its link
// down, its power cut): the system gave up on it after the connection's silence bound (see
// plat::net::KeepAlive), or a read or write waited past its time-out.

#include "platform/foundation/Error.h"

#include <optional>

namespace SilentPeer {

bool endedBySilence(const std::optional<plat::Error>& error);

}  // namespace SilentPeer
