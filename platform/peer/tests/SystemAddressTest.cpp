// System addresses: parsing, text with a separator, and the unassigned address.
#include "platform/peer/SystemAddress.h"

#include <gtest/gtest.h>

namespace {

using plat::peer::SystemAddress;
using plat::peer::UNASSIGNED_SYSTEM_ADDRESS;

TEST(SystemAddress, ParsesPrintsAndCompares) {
    SystemAddress host("192.0.2.7", 55015);
    EXPECT_EQ(host.ToString(), "192.0.2.7|55015");
    EXPECT_EQ(host.ToString(true, ':'), "192.0.2.7:55015");
    EXPECT_EQ(host.ToString(false), "192.0.2.7");
    EXPECT_EQ(host.GetPort(), 55015);
    // The numeric form holds the first octet in its highest byte: C0 00 02 07 is 192.0.2.7.
    EXPECT_EQ(host, SystemAddress(0xC0000207u, 55015));
    EXPECT_NE(host, SystemAddress("192.0.2.7", 55016));

    // Too few octets, an octet above 255, a host name and IPv6 text all fail. The given port 1 is
    // dropped too, since the unassigned address has port 65535.
    for (const char* bad : {"", "192.0.2", "192.0.2.256", "host.local", "::1"}) {
        EXPECT_EQ(SystemAddress(bad, 1), UNASSIGNED_SYSTEM_ADDRESS) << bad;
    }
    EXPECT_EQ(SystemAddress(), UNASSIGNED_SYSTEM_ADDRESS);
    EXPECT_EQ(UNASSIGNED_SYSTEM_ADDRESS.ToString(), "255.255.255.255|65535");
}

}  // namespace
