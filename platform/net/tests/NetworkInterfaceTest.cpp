/*
 * Builds a network namespace with a known set of interfaces and checks what the interface list and
 * the Wi-Fi choice report inside it. Links are added and brought up first, since the list is read
 * once and then searched by name. The Wi-Fi lookup is called anew after each change of the
 * configuration, so each result reflects the setting just written.
 */
#include "platform/net/NetworkInterface.h"
#include "tests/support/BridgedHosts.h"
#include "tests/support/TestHome.h"

#include <gtest/gtest.h>

namespace {

using plat::net::NetworkInterface;

// The result points into the list, so it is valid only while that list lives unchanged; null means
// no such name.
const NetworkInterface* find(const std::vector<NetworkInterface>& list, const std::string& name) {
    for (const auto& entry : list) {
        if (entry.name == name) {
            return &entry;
        }
    }
    return nullptr;
}

TEST(NetworkInterfaceNetns, ListsUpInterfacesWithAddressesAndFlags) {
    TestHome home;
    support::BridgedHosts hosts(1);
    support::NetNamespace::Enter inside(hosts.host(0));
    hosts.host(0).ip({"link", "add", "spare", "type", "veth", "peer", "name", "spare1"});  // stays down
    hosts.host(0).ip({"tuntap", "add", "dev", "tun0", "mode", "tun"});
    hosts.host(0).ip({"addr", "add", "10.9.0.1", "peer", "10.9.0.2", "dev", "tun0"});
    hosts.host(0).ip({"link", "set", "tun0", "up"});

    auto list = plat::net::interfaces();
    // Loopback, eth0 and tun0; both ends of the spare pair are down and must be left out.
    ASSERT_EQ(list.size(), 3u);
    const NetworkInterface* loopback = find(list, "lo");
    ASSERT_TRUE(loopback);
    EXPECT_TRUE(loopback->loopback);
    ASSERT_EQ(loopback->ipv4.size(), 1u);
    EXPECT_EQ(loopback->ipv4[0].address, "127.0.0.1");

    const NetworkInterface* ethernet = find(list, "eth0");
    ASSERT_TRUE(ethernet);
    EXPECT_FALSE(ethernet->loopback);
    EXPECT_FALSE(ethernet->pointToPoint);
    EXPECT_TRUE(ethernet->canBroadcast);
    ASSERT_EQ(ethernet->ipv4.size(), 1u);
    EXPECT_EQ(ethernet->ipv4[0].address, hosts.address(0));
    EXPECT_EQ(ethernet->ipv4[0].netmask, "255.255.255.0");
    EXPECT_EQ(ethernet->ipv4[0].broadcast, hosts.broadcastAddress());

    // On a point-to-point link the peer stands where the broadcast address would.
    const NetworkInterface* tunnel = find(list, "tun0");
    ASSERT_TRUE(tunnel);
    EXPECT_TRUE(tunnel->pointToPoint);
    EXPECT_FALSE(tunnel->canBroadcast);
    ASSERT_EQ(tunnel->ipv4.size(), 1u);
    EXPECT_EQ(tunnel->ipv4[0].broadcast, "10.9.0.2");

    // Unconfigured, Wi-Fi is the first up interface with IPv4 that is not loopback.
    ASSERT_TRUE(plat::net::wifiInterface());
    EXPECT_EQ(plat::net::wifiInterface()->name, "eth0");
    // A configured name that matches no interface gives no result; it does not fall back to eth0.
    home.writeConfig([] {
        plat::Value settings;
        settings["wifiInterface"] = "wlan0";
        return settings;
    }());
    EXPECT_FALSE(plat::net::wifiInterface());
    // A configured name overrides the default rule, so even loopback, which that rule passes over,
    // is accepted.
    home.writeConfig([] {
        plat::Value settings;
        settings["wifiInterface"] = "lo";
        return settings;
    }());
    ASSERT_TRUE(plat::net::wifiInterface());
    EXPECT_EQ(plat::net::wifiInterface()->name, "lo");
}

}  // namespace
