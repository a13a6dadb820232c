#pragma once
// The host's network interfaces, read fresh from the system on each call (getifaddrs), in the
// system's order. Only interfaces that are up are listed. Each IPv4 address keeps the broadcast
// address the system lists for it, or, on a point-to-point link, the peer's address.
//
// wifiInterface() is the interface the app treats as its Wi-Fi: the one named by the setting
// "wifiInterface" when set (none when that interface is not up), else the first up, non-loopback
// interface with an IPv4 address.

#include <optional>
#include <string>
#include <vector>

namespace plat::net {

struct Ipv4Address {
    std::string address;
    std::string netmask;
    std::string broadcast;  // broadcast address, or the peer on a point-to-point link; may be empty
};

struct NetworkInterface {
    std::string name;
    unsigned index = 0;
    bool loopback = false;
    bool pointToPoint = false;
    bool canBroadcast = false;
    bool canMulticast = false;
    std::vector<Ipv4Address> ipv4;
    std::vector<std::string> ipv6;
};

std::vector<NetworkInterface> interfaces();
std::optional<NetworkInterface> wifiInterface();

}  // namespace plat::net
