// The whole road of a photo to a dongle, across two hosts on one bridge: the dongle's discovery
// answers, control channel, picture channel and web page on one host; the registry with the dongle
// scanner, the transmitter and the send helper on the other.

#include "app/receivers/LumoraCheck.h"
#include "app/receivers/ZKDeviceController.h"
#include "app/receivers/ZKGenericDevice.h"
#include "app/receivers/ZKGenericDeviceScanner.h"
#include "app/receivers/ZKRemoteHostSeeker.h"
#include "app/sending/SendToDevice.h"
#include "app/sending/ZKGenericDeviceDataTransmitter.h"
#include "platform/core/ManualClock.h"
#include "platform/core/NotificationCenter.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Create.h"
#include "platform/ui/ViewController.h"
#include "tests/support/BridgedHosts.h"
#include "tests/support/Bytes.h"
#include "tests/support/Subprocess.h"
#include "tests/support/TestHome.h"
#include "tests/support/peers/FakeDongleHost.h"

#include <gtest/gtest.h>

#include <atomic>

namespace {

using support::FakeDongleHost;

// Picks the picture frames out of everything the fake projector has recorded; in such a frame
// words 1 and 2 carry the width and height.
constexpr uint32_t kPictureTag = 2;

// A picture with something in it: a gradient.
plat::Image gradient(int width, int height) {
    plat::Image image(width, height);
    uint32_t* pixels = image.mutablePixels();
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Rows lie one after another, so the index is y * width + x. Red follows x and green
            // follows y, and both stay within a byte: at width 1280, x = 640 gives 127 and x =
            // 1279 gives 254.
            pixels[size_t(y) * size_t(width) + size_t(x)] =
                plat::premultipliedPixel(uint8_t(x * 255 / width), uint8_t(y * 255 / height), 128, 255);
        }
    }
    return image;
}

// A destructor does the resets so that they also happen when a failed ASSERT returns early. The
// object is declared after the home, clock and hosts, so the shared objects go while those still
// exist.
struct Cleanup {
    ~Cleanup() {
        ZKDeviceController::resetForTesting();
        ZKRemoteHostSeeker::resetForTesting();
    }
};

TEST(DongleRoadNetns, PhotoFromDiscoveryToTheReceiver) {
    TestHome home;
    plat::Value settings(Json::objectValue);
    settings["discoverySecret"] = "0123456789abcdef";
    settings["vendorString"] = "Lumora";
    home.writeConfig(settings);
    plat::testing::ManualClock clock;
    support::BridgedHosts hosts(2);
    Cleanup cleanup;
    ZKRemoteHostSeeker::resetForTesting();

    std::unique_ptr<FakeDongleHost> dongle;
    {
        // The fake is built while the thread is inside host 1, so its sockets belong there. The
        // block ends before host 0 is entered, while the pointer outside keeps the dongle alive.
        support::NetNamespace::Enter inside(hosts.host(1));
        FakeDongleHost::Options options;  // the dongle's own ports
        options.dongle.remoteReply = "LUMOREMOTE:vendor=lumora:family=lumora:lumora.service.ios=200000:hostname=Living";
        dongle = std::make_unique<FakeDongleHost>(options);
    }

    // Everything the phone makes from here on lives on the other host.
    support::NetNamespace::Enter phone(hosts.host(0));
    auto registry = ZKDeviceController::sharedDeviceController();
    registry->registerScanner<ZKGenericDeviceScanner, ZKGenericDeviceDataTransmitter, ZKGenericDevice>(
        ZKGenericDeviceScanner::lumoraPredicate(*LumoraCheck::vendorStringFromPlist()));
    auto scanner = std::dynamic_pointer_cast<ZKGenericDeviceScanner>(
        registry->scannerForClass(ZKGenericDeviceScanner::kClassName));
    ASSERT_TRUE(scanner);
    // The probe goes to the bridge's broadcast address, so the test never tells the scanner where
    // the dongle is. The address compared below has to come from discovery.
    scanner->setProbeTargets(std::vector<std::string>{hosts.broadcastAddress()});
    std::atomic<int> changes{0};
    auto token = plat::NotificationCenter::defaultCenter().addObserver(
        kZKDeviceControllerDevicesChangedNotification, nullptr, [&](const plat::Notification&) { ++changes; });

    registry->startScan();
    // One filed device is not enough: it must hold both its projector and its remote host. The
    // size test comes first because begin() may not be dereferenced on an empty collection.
    ASSERT_TRUE(plat::testing::waitUntil([&] {
        const auto filed = scanner->genericDevices();
        return filed.size() == 1 && filed.begin()->second->projector() && filed.begin()->second->remoteHost();
    }));
    // Lets queued work settle without moving time, so the change count is read after pending
    // notifications have run.
    clock.advance(0);
    const auto found = registry->disvoceredDevices();
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(changes.load(), 1);
    plat::NotificationCenter::defaultCenter().removeObserver(token);
    const auto device = std::dynamic_pointer_cast<ZKGenericDevice>(found[0]);
    ASSERT_TRUE(device);
    EXPECT_EQ(device->ipAddress(), hosts.address(1));

    // Selection has to come before the transmitter is asked for, and before sendImage, which is
    // given no device.
    registry->setSelectedDevice(device);
    auto transmitter =
        std::dynamic_pointer_cast<ZKGenericDeviceDataTransmitter>(registry->dataTransmitterForCurrentDevice());
    ASSERT_TRUE(transmitter);
    int connected = 0;
    // The count is checked without waiting, so success must be reported before this call returns.
    // The dongle sees the connection over the network, hence the wait that follows.
    transmitter->connectToRemoteDevice(
        device, [&](const auto&) { ++connected; }, [](const auto&, const auto&) { ADD_FAILURE(); }, plat::Value());
    EXPECT_EQ(connected, 1);
    ASSERT_TRUE(plat::testing::waitUntil([&] { return dongle->dongle().connections() == 1; }));

    // Keeps the callbacks in order: "success" when the display starts, "disconnect" only after it
    // is stopped below.
    std::vector<std::string> display;
    transmitter->startWifi([&] { display.push_back("success"); }, [&](const auto&) { display.push_back("failure"); },
                           [&] { display.push_back("disconnect"); }, plat::Value());
    ASSERT_TRUE(plat::testing::waitUntil([&] { return !display.empty(); }));
    EXPECT_EQ(display, std::vector<std::string>{"success"});

    auto screen = plat::ui::create<plat::ui::ViewController>();
    SendToDevice::sendImage(screen, gradient(1280, 720));
    auto& fake = dongle->projector();
    ASSERT_TRUE(fake.waitFor([&] { return !fake.framesWithTag(kPictureTag).empty(); }));
    const auto picture = fake.framesWithTag(kPictureTag)[0];
    EXPECT_EQ(picture.words[1], 1280u);
    EXPECT_EQ(picture.words[2], 720u);
    // An outside decoder proves the payload is a real JPEG. Its output starts with "P6\n1280
    // 720\n", exactly 12 characters; P6 means colour, and the pixels themselves are not compared.
    const auto decoded = support::runProcess({"djpeg", "-pnm"}, support::textOf(picture.payload));
    EXPECT_EQ(decoded.exitCode, 0) << decoded.err;
    EXPECT_EQ(decoded.out.substr(0, 12), "P6\n1280 720\n");

    // The picture channel is closed first, while the control connection is still up, so the
    // disconnect entry comes from this stop and not from disconnectRemoteDevice.
    transmitter->stopWifiDisplay();
    EXPECT_TRUE(fake.waitForDisconnection());
    EXPECT_EQ(display, (std::vector<std::string>{"success", "disconnect"}));
    transmitter->disconnectRemoteDevice();
    registry->stopScan();
}

}  // namespace
