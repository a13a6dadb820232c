/*
 * Lists the interfaces that are up, with their addresses as text, and picks the one that serves as
 * Wi-Fi. interfaces() walks the system's list, which has an entry for each address, and gathers
 * the entries of one name into one NetworkInterface; wifiInterface() chooses from a fresh result.
 */
#include "platform/net/NetworkInterface.h"

#include "platform/foundation/Settings.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <algorithm>
#include <memory>

namespace plat::net {

namespace {

// Empty for a null address and for families other than IPv4 and IPv6, since the buffer starts
// zeroed.
std::string text(const sockaddr* address) {
    char buffer[INET6_ADDRSTRLEN] = {};
    if (!address) {
        return {};
    }
    if (address->sa_family == AF_INET) {
        inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(address)->sin_addr, buffer, sizeof buffer);
    } else if (address->sa_family == AF_INET6) {
        inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(address)->sin6_addr, buffer, sizeof buffer);
    }
    return buffer;
}

}  // namespace

std::vector<NetworkInterface> interfaces() {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) {
        return {};
    }
    // Frees the whole list on every way out; the entries are only borrowed, so their texts are
    // copied.
    std::unique_ptr<ifaddrs, decltype(&freeifaddrs)> owner(list, &freeifaddrs);
    std::vector<NetworkInterface> result;
    for (const ifaddrs* entry = list; entry; entry = entry->ifa_next) {
        if (!(entry->ifa_flags & IFF_UP) || !entry->ifa_name) {
            continue;
        }
        // An interface with one IPv4 and one IPv6 address appears at least twice; the later
        // entries add to the element made by the first.
        auto found = std::find_if(result.begin(), result.end(),
                                  [&](const NetworkInterface& known) { return known.name == entry->ifa_name; });
        if (found == result.end()) {
            NetworkInterface added;
            added.name = entry->ifa_name;
            added.index = if_nametoindex(entry->ifa_name);
            added.loopback = entry->ifa_flags & IFF_LOOPBACK;
            added.pointToPoint = entry->ifa_flags & IFF_POINTOPOINT;
            added.canBroadcast = entry->ifa_flags & IFF_BROADCAST;
            added.canMulticast = entry->ifa_flags & IFF_MULTICAST;
            result.push_back(std::move(added));
            // push_back may have moved the elements, so the iterator is taken anew.
            found = result.end() - 1;
        }
        // An interface without an address stays in the result, with empty lists.
        if (!entry->ifa_addr) {
            continue;
        }
        if (entry->ifa_addr->sa_family == AF_INET) {
            // ifa_broadaddr and ifa_dstaddr share one field; the flags say which it holds.
            bool hasOther = entry->ifa_flags & (IFF_BROADCAST | IFF_POINTOPOINT);
            found->ipv4.push_back({text(entry->ifa_addr), text(entry->ifa_netmask),
                                   hasOther ? text(entry->ifa_ifu.ifu_broadaddr) : std::string()});
        } else if (entry->ifa_addr->sa_family == AF_INET6) {
            found->ipv6.push_back(text(entry->ifa_addr));
        }
    }
    return result;
}

std::optional<NetworkInterface> wifiInterface() {
    std::string configured = Settings::shared().wifiInterface();
    for (auto& candidate : interfaces()) {
        // Without a setting, an interface that has only IPv6 addresses is passed over. A
        // configured name is matched exactly and needs no IPv4 address, so callers must expect an
        // empty ipv4 list then.
        bool match = configured.empty() ? !candidate.loopback && !candidate.ipv4.empty() : candidate.name == configured;
        if (match) {
            return candidate;
        }
    }
    return std::nullopt;
}

}  // namespace plat::net
