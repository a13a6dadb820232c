#pragma once
// Texts read from a resolved multicast-DNS service: its addresses and its TXT record.

#include "platform/foundation/Data.h"

#include <map>
#include <string>
#include <vector>

namespace plat::net {
class NetService;
}

namespace NetServiceTexts {

// The address texts of the service's socket addresses, in its order: dotted decimal for IPv4,
// the standard text for IPv6. Other families and short socket addresses add nothing.
std::vector<std::string> ipAddress(const plat::net::NetService& service);

// The TXT record's keys and values as texts; a key whose value is not UTF-8 is left out.
std::map<std::string, std::string> stringDictionaryFromTXTRecordData(const plat::Data& data);

}  // namespace NetServiceTexts
