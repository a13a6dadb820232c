/*
 * Checks how a list of network interfaces is turned into names, local addresses and broadcast
 * addresses, and which address counts as the Wi-Fi one. Two tests pass in a fixed list, so their
 * results do not depend on the machine. The last one calls the overloads without a list, which
 * read the system's interfaces and take the Wi-Fi name from the configuration; it therefore writes
 * the configuration and enters the network namespace before it asks.
 */
#include "app/receivers/ZKNetworkUtility.h"
#include "app/receivers/ZKiDeviceIpAddress.h"
#include "platform/foundation/Value.h"
#include "tests/support/BridgedHosts.h"
#include "tests/support/TestHome.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Strings = std::vector<std::string>;
using plat::net::NetworkInterface;

// Fills in only the name and addresses; the loopback and point-to-point flags are left for the
// caller to set.
NetworkInterface entry(const std::string& name, std::vector<plat::net::Ipv4Address> ipv4,
                       std::vector<std::string> ipv6 = {}) {
    NetworkInterface interface;
    interface.name = name;
    interface.ipv4 = std::move(ipv4);
    interface.ipv6 = std::move(ipv6);
    return interface;
}

// Loopback, Wi-Fi with two IPv4 addresses, a point-to-point link, an IPv6-only interface and a
// tunnel that lists no broadcast address.
std::vector<NetworkInterface> handsetInterfaces() {
    std::vector<NetworkInterface> list = {
        entry("lo", {{"127.0.0.1", "255.0.0.0", "127.255.255.255"}}, {"::1"}),
        entry("wlan0",
              {{"192.0.2.10", "255.255.255.0", "192.0.2.255"}, {"198.51.100.7", "255.255.255.0", "198.51.100.255"}},
              {"fe80::1"}),
        entry("ppp0", {{"10.64.0.2", "255.255.255.255", "10.64.0.1"}}),
        entry("v6only", {}, {"2001:db8::2"}),
        entry("tun1", {{"100.64.0.2", "255.255.255.0", ""}}),
    };
    // The flags go by position, 0 for lo and 2 for ppp0, so reordering the list means changing
    // these indices.
    list[0].loopback = true;
    list[2].pointToPoint = true;
    return list;
}

}  // namespace

TEST(NetworkAddresses, OneEntryPerIPv4AddressWithoutLoopback) {
    const auto list = handsetInterfaces();
    EXPECT_EQ(ZKNetworkUtility::networkInterfaces(list), (Strings{"wlan0", "wlan0", "ppp0", "tun1"}));
    EXPECT_EQ(ZKNetworkUtility::localAddresses(list), (Strings{"192.0.2.10", "192.0.2.10", "10.64.0.2", "100.64.0.2"}));
    // The first broadcast address twice, the peer of the point-to-point link, nothing for the tunnel.
    EXPECT_EQ(ZKNetworkUtility::broadcastAddressForAllInterface(list),
              (Strings{"192.0.2.255", "192.0.2.255", "10.64.0.1"}));

    // Loopback is left out even when asked for by name, although its entry does hold 127.0.0.1.
    EXPECT_EQ(ZKNetworkUtility::localAddressForInterface(list, "lo"), std::nullopt);
    EXPECT_EQ(ZKNetworkUtility::localAddressForInterface(list, "v6only"), std::nullopt);
    EXPECT_EQ(ZKNetworkUtility::broadcacstAddressForInterface(list, "lo"), std::nullopt);
    // An empty broadcast text comes back as no value, not as an empty string.
    EXPECT_EQ(ZKNetworkUtility::broadcacstAddressForInterface(list, "tun1"), std::nullopt);
    EXPECT_EQ(ZKNetworkUtility::broadcacstAddressForInterface(list, "ppp0"), "10.64.0.1");
    EXPECT_EQ(ZKNetworkUtility::broadcastAddressForAllInterface({}), Strings{});
}

TEST(NetworkAddresses, WifiAddressIsTheLastOneListed) {
    const auto list = handsetInterfaces();
    EXPECT_EQ(ZKiDeviceIpAddress::getWIFIIPAddress(list, "wlan0"), "198.51.100.7");
    EXPECT_EQ(ZKiDeviceIpAddress::getIPAddress(list, "wlan0"), "198.51.100.7");
    // An unknown name, an interface without IPv4 and an empty name all fail alike, but the two
    // calls report it differently: one gives no value, the other the text "error".
    for (const std::string name : {"eth9", "v6only", ""}) {
        EXPECT_EQ(ZKiDeviceIpAddress::getWIFIIPAddress(list, name), std::nullopt) << name;
        EXPECT_EQ(ZKiDeviceIpAddress::getIPAddress(list, name), "error") << name;
    }
}

// The system's own list, inside a host of a bridge: its broadcast address once per IPv4 address,
// never loopback, and the last address of the configured Wi-Fi interface.
TEST(NetworkAddressesNetns, ReadsTheHostsInterfaces) {
    TestHome home;
    plat::Value config(Json::objectValue);
    config["wifiInterface"] = "eth0";
    home.writeConfig(config);
    support::BridgedHosts hosts(2);
    // A named object, so it lasts to the end of the test and the calls below see the interfaces of
    // host 0.
    support::NetNamespace::Enter inside(hosts.host(0));

    EXPECT_EQ(ZKNetworkUtility::networkInterfaces(), Strings{"eth0"});
    EXPECT_EQ(ZKNetworkUtility::broadcastAddressForAllInterface(), Strings{hosts.broadcastAddress()});
    EXPECT_EQ(ZKNetworkUtility::localAddresses(), Strings{hosts.address(0)});
    EXPECT_EQ(ZKiDeviceIpAddress::getWIFIIPAddress(), hosts.address(0));

    hosts.host(0).ip({"addr", "add", "10.78.0.1/24", "brd", "+", "dev", "eth0"});
    EXPECT_EQ(ZKNetworkUtility::broadcastAddressForAllInterface(),
              (Strings{hosts.broadcastAddress(), hosts.broadcastAddress()}));
    // The address just added is listed last, so it replaces hosts.address(0) as the Wi-Fi address.
    EXPECT_EQ(ZKiDeviceIpAddress::getWIFIIPAddress(), "10.78.0.1");
    EXPECT_EQ(ZKiDeviceIpAddress::getIPAddress(), "10.78.0.1");

    config["wifiInterface"] = "wlan0";  // not there
    // The new name counts from the next call with no reset in between, so the setting is not held
    // from the earlier calls.
    home.writeConfig(config);
    EXPECT_EQ(ZKiDeviceIpAddress::getWIFIIPAddress(), std::nullopt);
    EXPECT_EQ(ZKiDeviceIpAddress::getIPAddress(), "error");
}
