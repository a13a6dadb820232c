#pragma once
// Errors of multicast-DNS browsing, resolving and publishing. They reach delegates as an error
// dictionary: the code under kNetServicesErrorCode, the domain under kNetServicesErrorDomain and a
// readable text under "NSLocalizedDescription".

#include "platform/foundation/Value.h"

#include <string>

namespace plat::net {

inline const std::string kNetServicesErrorCode = "NSNetServicesErrorCode";
inline const std::string kNetServicesErrorDomain = "NSNetServicesErrorDomain";

enum class NetServicesError : long {
    Unknown = -72000,
    Collision = -72001,
    NotFound = -72002,
    ActivityInProgress = -72003,
    BadArgument = -72004,
    Cancelled = -72005,
    Invalid = -72006,
    Timeout = -72007,
};

inline const std::string kMulticastDNSUnavailable = "multicast DNS is not available";

Value netServicesErrorDictionary(NetServicesError code, const std::string& text);

}  // namespace plat::net
