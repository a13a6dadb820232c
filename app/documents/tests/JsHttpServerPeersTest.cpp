// Who reaches the web-page proxy, across two hosts on a bridge; and its announcement, on the test
// Avahi daemon.

#include "app/documents/JsHttpServer.h"
#include "app/receivers/ZKDeviceController.h"
#include "app/receivers/ZKGenericDevice.h"
#include "app/sending/ZKDataTransmitter.h"
#include "platform/core/ManualClock.h"
#include "platform/foundation/URL.h"
#include "tests/support/BridgedHosts.h"
#include "tests/support/Bytes.h"
#include "tests/support/Subprocess.h"
#include "tests/support/TestHome.h"
#include "tests/support/peers/LoopbackHttpService.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Runs the same curl from host 1 twice, and between the two only makes that host's address the
// selected and connected receiver. The change from 000 to 200 therefore comes from the receiver
// alone.
TEST(JsHttpServerNetns, OtherHostIsRefusedUntilItIsTheConnectedReceiver) {
    TestHome home;
    plat::testing::ManualClock clock;
    support::LoopbackHttpService origin(
        [](const support::RecordedRequest&) { return plat::http::HttpResponse::data(support::bytesOf("page")); });
    support::BridgedHosts hosts(2);
    auto server = JsHttpServer::create();
    {
        // A socket belongs to the network namespace it was opened in, so the server has to start
        // inside host 0 for host 1 to reach it.
        support::NetNamespace::Enter inside(hosts.host(0));
        server->start();
    }
    auto address = "http://" + hosts.address(0) + ":" + std::to_string(server->listeningPort()) +
                   "/?url=" + plat::URL::percentEscape(origin.baseURL() + "/p", "");
    auto fetch = [&] {
        return hosts.host(1)
            .run({"curl", "-s", "-o", "/dev/null", "-w", "%{http_code}", "--max-time", "10", address})
            .out;
    };

    // curl prints 000 when it got no HTTP answer at all, so the refusal comes without a status.
    // The origin's empty list shows that nothing was fetched either.
    EXPECT_EQ(fetch(), "000");
    EXPECT_TRUE(origin.requests().empty());

    auto registry = ZKDeviceController::sharedDeviceController();
    auto transmitter = ZKDataTransmitter::create();
    registry->registerScanner({"NoScanner", nullptr}, nullptr,
                              {"ZKDataTransmitter", [transmitter] { return transmitter; }},
                              ZKGenericDevice::kClassName);
    auto receiver = ZKGenericDevice::create();
    receiver->setIpAddress(hosts.address(1));
    registry->setSelectedDevice(receiver);
    transmitter->setConnectedDevice(receiver);

    EXPECT_EQ(fetch(), "200");
    EXPECT_EQ(origin.requests().size(), 1u);
    server->stop();
    ZKDeviceController::resetForTesting();
}

TEST(JsHttpServerMdns, AvahiBrowseListsTheServersPort) {
    if (!std::getenv("LUMORA_TEST_AVAHI")) {
        GTEST_SKIP() << "no test avahi-daemon: scripts/test.sh starts one when run as root";
    }
    TestHome home;
    auto server = JsHttpServer::create();
    server->start();
    // avahi-browse -p separates its fields with semicolons. With them around the number, port 8080
    // is looked for as ";8080;" and does not match 18080.
    auto port = ";" + std::to_string(server->listeningPort()) + ";";
    // An announcement takes time to appear, so the browse is repeated until the port shows up or
    // the wait gives up.
    bool listed = plat::testing::waitUntil([&] {
        auto browse = support::runProcess({"timeout", "-s", "KILL", "20", "avahi-browse", "-rpt", "_http._tcp"});
        return browse.out.find(port) != std::string::npos;
    });
    EXPECT_TRUE(listed);
    server->stop();
}

}  // namespace
