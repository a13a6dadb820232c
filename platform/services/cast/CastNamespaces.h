#pragma once
// The namespaces of the Cast protocol and the two endpoints every device connection has.

#include <string>

namespace plat::cast {

inline const std::string kConnectionNamespace = "urn:x-cast:com.google.cast.tp.connection";
inline const std::string kHeartbeatNamespace = "urn:x-cast:com.google.cast.tp.heartbeat";
inline const std::string kReceiverNamespace = "urn:x-cast:com.google.cast.receiver";
inline const std::string kMediaNamespace = "urn:x-cast:com.google.cast.media";

inline const std::string kSenderID = "sender-0";
inline const std::string kReceiverID = "receiver-0";

}  // namespace plat::cast
