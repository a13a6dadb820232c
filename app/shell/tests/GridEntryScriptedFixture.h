#pragma once
// The launched main screen with the scripted transmitter behind every receiver class, the app's
// pictures in the bundle and a scanner that counts stopScan. connect() walks a record through the
// connection (the transmitter's answers fired by hand) until its tiles are built.

#include "app/receivers/ImageLookup.h"
#include "app/receivers/ZKChromecastDevice.h"
#include "app/receivers/ZKPrototypeDeviceScanner.h"
#include "app/shell/tests/GridEntryFixture.h"
#include "platform/foundation/Files.h"
#include "platform/ui/CollectionView.h"
#include "tests/support/app/ScriptedTransmitter.h"

#include <atomic>
#include <cstring>
#include <filesystem>
#include <functional>

class GridEntryCountingScanner : public ZKPrototypeDeviceScanner {
public:
    GridEntryCountingScanner() : ZKPrototypeDeviceScanner(0.5, {}) {}
    void startScan() override {}
    void stopScan() override { ++stops; }
    std::atomic<int> stops{0};
};

class GridEntryScriptedFixture : public GridEntryFixture {
protected:
    GridEntryScriptedFixture() {
        for (const auto& entry : std::filesystem::directory_iterator(resources)) {
            if (entry.path().extension() == ".png") {
                bundle.addFile(entry.path().filename().string(), *plat::files::readFile(entry.path()));
            }
        }
        plat::Bundle::resetForTesting();
    }

    // Registers the scripted transmitter (and the counting scanner) for the record's class and
    // selects the record.
    void selectScripted(const std::shared_ptr<ZKPrototypeDevice>& record) {
        auto registry = ZKDeviceController::sharedDeviceController();
        registry->registerScanner({"GridEntryCountingScanner", [s = scanner](double, auto) { return s; }}, nullptr,
                                  {"ScriptedTransmitter", [t = scripted] { return t; }}, record->className());
        registry->scannerForClass("GridEntryCountingScanner");
        registry->setSelectedDevice(record);
    }
    // Launches with the record and answers the connection and keys 100 and 112; `beforeKeys` runs
    // between the connection's answer and the keys'.
    void connect(const std::shared_ptr<ZKPrototypeDevice>& record, const std::function<void()>& beforeKeys = {}) {
        selectScripted(record);
        ASSERT_TRUE(launch());
        ASSERT_TRUE(settle([&] { return !scripted->calls("connectToRemoteDevice").empty(); }));
        scripted->fire<ZKConnectSuccessBlock>("connectToRemoteDevice.success", record);
        if (beforeKeys) {
            beforeKeys();
        }
        for (const auto* key : {"100", "112"}) {
            ASSERT_TRUE(settle([&] { return !scripted->calls().empty() && scripted->calls().back().detail == key; }))
                << key;
            scripted->fire<ZKTransmitterBlock>("sendKey.success");
        }
        ASSERT_TRUE(settle([&] { return hudTexts().empty(); }));
    }
    // A record at an address, with a capability dictionary or only a mask.
    static std::shared_ptr<ZKGenericDevice> genericRecord(
        const std::string& address, const std::optional<ZKPrototypeDevice::StringDictionary>& capabilities,
        const std::string& mask = "0x0") {
        auto remote = ZKRemoteHost::create();
        remote->setIpAddress(address);
        remote->setParameters(ZKPrototypeDevice::StringDictionary{{"lumora.service.ios", mask}});
        auto record = ZKGenericDevice::create();
        record->setRemoteHost(remote);
        record->setBitmaskDictionary(capabilities);
        return record;
    }
    // Whether the picture is the bundle's picture of that name.
    static bool isPicture(const std::optional<plat::Image>& picture, const std::string& name) {
        const auto expected = ImageLookup::imageNamed(name, "");
        if (!picture || !expected || picture->width() != expected->width() || picture->height() != expected->height()) {
            return false;
        }
        return std::memcmp(picture->pixels(), expected->pixels(),
                           size_t(picture->width()) * size_t(picture->height()) * 4) == 0;
    }
    // Taps a tile of the body (or the footer) and lets the main queue run.
    void tapTile(const std::string& title, bool footer = false) {
        const auto& tiles = footer ? screen()->footerCellAppDataArray() : screen()->bodyCellAppDataArray();
        for (size_t i = 0; i < tiles.size(); ++i) {
            if (tiles[i]->name() == title) {
                const auto& view = footer ? screen()->footerCollectionView() : screen()->bodyCollectionView();
                driver.tapItem(view, plat::ui::IndexPath::forItem(long(i), 0));
                clock.advance(0);
                return;
            }
        }
        ADD_FAILURE() << "no tile " << title;
    }
    // The remote keys sent, in order.
    std::vector<std::string> sentKeys() const {
        std::vector<std::string> found;
        for (const auto& call : scripted->calls("sendKey")) {
            found.push_back(call.detail);
        }
        return found;
    }

    std::shared_ptr<support::ScriptedTransmitter> scripted = support::ScriptedTransmitter::create();
    std::shared_ptr<GridEntryCountingScanner> scanner = std::make_shared<GridEntryCountingScanner>();
};
