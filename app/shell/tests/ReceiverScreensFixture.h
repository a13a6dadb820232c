/*
 * Tests derive from the fixture here to drive receiver screens without a network. A test builds
 * records with dongle() or screenBox(), hands them to listRecords(), then opens a screen with
 * present(). The records pass through a static list, because the registry makes the scanner itself
 * through a factory and the test never holds it. The registry, storyboards, nibs and pinned device
 * are process-wide, so the fixture sets up what it needs before a test and resets the registry,
 * storyboards and nibs after it.
 */
#pragma once
// The options screen, the receiver list and the guide on a pad window of their own, on the manual
// clock, under a root screen that takes the "backToGrid" unwind; the registry's scanners are
// scripted ones that report fixed records.

#include "app/receivers/ZKDeviceController.h"
#include "app/receivers/ZKGenericDevice.h"
#include "app/receivers/ZKPrototypeDeviceScanner.h"
#include "app/receivers/ZKRemoteHost.h"
#include "app/receivers/ZKScreenDevice.h"
#include "app/shell/ZKLumoraEntryStoryboards.h"
#include "platform/core/ManualClock.h"
#include "platform/foundation/DeviceInfo.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/net/NetService.h"
#include "platform/ui/Create.h"
#include "platform/ui/Driver.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Nib.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/Window.h"
#include "tests/support/TestHome.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>

#include <memory>
#include <string>
#include <vector>

// Reports its records on every start.
class ListedRecordsScanner : public ZKPrototypeDeviceScanner {
public:
    using ZKPrototypeDeviceScanner::ZKPrototypeDeviceScanner;
    // Shared by every instance and outliving each test, hence cleared on the way in and on the way
    // out.
    static inline std::vector<std::shared_ptr<ZKPrototypeDevice>> records;
    void startScan() override {
        // Set before the reports, so a delegate called from the loop already sees a running scan.
        // The reports are made inside startScan() itself, and a delegate must not change the list
        // meanwhile, since that would invalidate the iteration.
        setScanning(true);
        for (const auto& record : records) {
            reportDiscovered(record);
        }
    }
    void stopScan() override { setScanning(false); }
};

// Takes the unwind back from the screens it presented.
class ReceiverScreensRoot : public plat::ui::ViewController {
public:
    void init() override {
        addUnwindAction(ZKLumoraEntryStoryboards::kUnwindBackToGrid, [this](plat::ui::StoryboardSegue&) { ++unwinds; });
    }
    // Goes up by one for each unwind that arrives here, so a test can tell one return from none or
    // two.
    int unwinds = 0;
};

class ReceiverScreensFixture : public ::testing::Test {
protected:
    ReceiverScreensFixture() {
        ZKDeviceController::resetForTesting();
        plat::ui::clearImageCacheForTesting();
        plat::DeviceInfo::shared().pinIdiom(plat::UserInterfaceIdiom::pad);
        plat::DeviceInfo::shared().pinScreen({768, 1024}, 1);
        plat::Value settings(Json::objectValue);
        settings["vendorString"] = "lumora";
        settings["discoverySecret"] = "0123456789abcdef";
        // Written before the window is shown and before listRecords() asks for the shared
        // registry.
        home.writeConfig(settings);
        ZKLumoraEntryStoryboards::registerStoryboards();
        ListedRecordsScanner::records.clear();
        window->setRootViewController(root);
        window->makeKeyAndVisible();
        clock.advance(0);
    }
    ~ReceiverScreensFixture() override {
        // Runs first, so that work due within five seconds fires while the registry, the
        // storyboards and the fixture's members still exist.
        clock.advance(5);
        ListedRecordsScanner::records.clear();
        ZKDeviceController::resetForTesting();
        plat::ui::Storyboard::resetForTesting();
        plat::ui::Nib::resetForTesting();
    }

    // A dongle or projector record as the merge rule leaves it.
    static std::shared_ptr<ZKGenericDevice> dongle(const std::string& name, const std::string& address,
                                                   const std::string& family, const std::string& type,
                                                   bool clientMode = false) {
        auto host = ZKRemoteHost::create();
        // The service value is hexadecimal text: clientMode true gives "0x200000", false gives
        // "0x1".
        host->setParameters(ZKPrototypeDevice::StringDictionary{
            {"family", family}, {"type", type}, {ZKPrototypeDevice::kServiceKey, clientMode ? "0x200000" : "0x1"}});
        host->setVendor("lumora");
        // The address is set on the host and again on the device below; keep the two equal.
        host->setIpAddress(address);
        host->setHostName(name);
        auto device = ZKGenericDevice::create();
        device->setRemoteHost(host);
        device->setIpAddress(address);
        return device;
    }
    // A screen box resolved at an IPv4 address.
    static std::shared_ptr<ZKScreenDevice> screenBox(const std::string& name, const std::string& address) {
        auto service = std::make_shared<plat::net::NetService>(name, "_lumoscreen._tcp.", "local.");
        sockaddr_in in{};
        in.sin_family = AF_INET;
        in.sin_port = htons(8765);
        inet_pton(AF_INET, address.c_str(), &in.sin_addr);
        const auto* bytes = reinterpret_cast<const uint8_t*>(&in);
        service->setHostName(name + ".local.");
        service->setAddresses({plat::Data(bytes, bytes + sizeof in)});
        return ZKScreenDevice::create(service);
    }
    // Registers the scripted scanner for dongles, reporting these records.
    void listRecords(std::vector<std::shared_ptr<ZKPrototypeDevice>> records) {
        // Filled before the registration, so a scanner has its records whenever the registry
        // starts it. A second call replaces the list and does not add to it.
        ListedRecordsScanner::records = std::move(records);
        ZKDeviceController::sharedDeviceController()->registerScanner(
            {"ListedRecordsScanner",
             [](double duration, std::weak_ptr<ZKPrototypeDeviceScannerDelegate> delegate) {
                 return std::make_shared<ListedRecordsScanner>(duration, std::move(delegate));
             }},
            nullptr, {"NoTransmitter", nullptr}, ZKGenericDevice::kClassName);
    }
    std::shared_ptr<plat::ui::ViewController> present(const std::string& storyboard) {
        auto screen = plat::ui::Storyboard::storyboardWithName(storyboard)->instantiateInitialViewController();
        root->presentViewController(screen, false);
        // Runs what the presentation queued for now without moving the time on; later timers wait
        // for the test's own advance.
        clock.advance(0);
        return screen;
    }

    TestHome home;
    plat::testing::ManualClock clock;
    plat::ui::testing::Driver driver;
    // Members are built before the constructor's body pins the screen, so the size is spelled out
    // here and must match the pinned 768 by 1024.
    std::shared_ptr<plat::ui::Window> window = plat::ui::Window::create({0, 0, 768, 1024});
    std::shared_ptr<ReceiverScreensRoot> root = plat::ui::create<ReceiverScreensRoot>();
};
