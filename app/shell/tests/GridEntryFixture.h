#pragma once
// The launched app with its main screen and a whole fake dongle on loopback behind the real
// dongle transmitter: the registry hands out that transmitter for dongle records, the receivers'
// web port and the internet-check page point at loopback, and the main screen's destinations are
// stand-ins that record themselves.

#include "app/cloud/ZKSchemaBaseInfoController.h"
#include "app/cloud/ZKSchemaPushController.h"
#include "app/receivers/ZKGenericDevice.h"
#include "app/receivers/ZKRemoteHost.h"
#include "app/sending/ZKGenericDeviceDataTransmitter.h"
#include "app/shell/ZKLumoraEntryStoryboards.h"
#include "app/shell/ZKLumoraGridEntryViewController.h"
#include "app/shell/ZKUserDefaultKeys.h"
#include "app/shell/tests/ShellAppFixture.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/http/HttpServer.h"
#include "platform/ui/Application.h"
#include "platform/ui/Create.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/Window.h"
#include "tests/support/peers/FakeDongleHost.h"
#include "tests/support/peers/LoopbackHttpService.h"

#include <memory>
#include <string>
#include <vector>

// A destination of the main screen, named after its identifier.
class GridEntryStandIn : public plat::ui::ViewController {
public:
    explicit GridEntryStandIn(std::string name) : name(std::move(name)) {}
    const std::string name;
};

class GridEntryFixture : public ShellAppFixture {
protected:
    GridEntryFixture() {
        writeSettings();
        ZKSchemaPushController::resetForTesting();
        ZKSchemaBaseInfoController::setReceiverWebPort(dongle.webPort());
        for (const auto& identifier :
             {ZKLumoraEntryStoryboards::kGuideIdentifier, ZKLumoraEntryStoryboards::kOptionsIdentifier,
              ZKLumoraEntryStoryboards::kSettingIdentifier, ZKLumoraEntryStoryboards::kPreferenceIdentifier}) {
            plat::ui::Storyboard::registerStoryboard(
                identifier,
                {identifier, {{identifier, [identifier] { return plat::ui::create<GridEntryStandIn>(identifier); }}}});
        }
        plat::UserDefaults::standard().setBool(true, kZKGettingStartInstalled);
    }
    // The settings: the internet check's probe page, the vendor and a cloud host refused at once (so
    // site pages open), with `extra` over them.
    void writeSettings(const plat::Value& extra = plat::Value(Json::objectValue)) {
        settings = extra;
        settings["reachabilityProbeURL"] = probe.baseURL() + "/";
        settings["reachabilityProbeURLCN"] = probe.baseURL() + "/";
        settings["vendorString"] = "lumora";
        if (!settings.isMember("cloudHost")) {
            settings["cloudHost"] = "127.0.0.1:1";
        }
        home.writeConfig(settings);
    }
    ~GridEntryFixture() override {
        transmitter->stopWifiDisplay();
        transmitter->disconnectRemoteDevice();
        ZKSchemaPushController::resetForTesting();
        ZKSchemaBaseInfoController::setReceiverWebPort(ZKSchemaBaseInfoController::kDefaultReceiverWebPort);
    }

    // A dongle record on the fake; bit 23 of its mask asks for host control.
    std::shared_ptr<ZKGenericDevice> dongleRecord(bool hostControl, std::optional<uint16_t> port = std::nullopt) {
        auto remote = ZKRemoteHost::create();
        remote->setIpAddress("127.0.0.1");
        remote->setRemotePort(port.value_or(dongle.dongle().remotePort()));
        remote->setParameters(
            ZKPrototypeDevice::StringDictionary{{"lumora.service.ios", hostControl ? "0x800001" : "0x1"}});
        auto record = ZKGenericDevice::create();
        record->setRemoteHost(remote);
        return record;
    }
    // Registers the transmitter for dongles and selects the record.
    void select(const std::shared_ptr<ZKPrototypeDevice>& record) {
        auto registry = ZKDeviceController::sharedDeviceController();
        registry->registerScanner({"NoScanner", nullptr}, nullptr,
                                  {ZKGenericDeviceDataTransmitter::kClassName, [t = transmitter] { return t; }},
                                  ZKGenericDevice::kClassName);
        registry->setSelectedDevice(record);
    }
    std::shared_ptr<ZKLumoraGridEntryViewController> screen() const {
        return std::dynamic_pointer_cast<ZKLumoraGridEntryViewController>(
            plat::ui::Application::shared().keyWindow()->rootViewController());
    }
    // The names of the stand-ins on screen, bottom first.
    std::vector<std::string> presented() const {
        std::vector<std::string> names;
        for (const auto& controller : driver.presentedStack()) {
            if (auto standIn = std::dynamic_pointer_cast<GridEntryStandIn>(controller)) {
                names.push_back(standIn->name);
            }
        }
        return names;
    }
    std::vector<std::string> hudTexts() const {
        std::vector<std::string> texts;
        for (const auto& hud : driver.huds(screen()->view())) {
            texts.push_back(hud->labelText());
        }
        return texts;
    }
    // The control channel's frames as texts.
    std::vector<std::string> frames() {
        std::vector<std::string> texts;
        for (const auto& frame : dongle.dongle().frames()) {
            texts.emplace_back(frame.begin() + 4, frame.end());
        }
        return texts;
    }
    // The control channel's key frames ("1:<key>") as texts.
    std::vector<std::string> keys() {
        std::vector<std::string> found;
        for (const auto& text : frames()) {
            if (text.rfind("1:", 0) == 0) {
                found.push_back(text);
            }
        }
        return found;
    }
    // Runs the main queue until the condition holds, on the manual clock.
    bool settle(const std::function<bool()>& condition) {
        return plat::testing::waitUntil([&] {
            clock.advance(0);
            return condition();
        });
    }

    support::LoopbackHttpService probe{[](const support::RecordedRequest&) {
        return support::LoopbackHttpService::text("<html></html>", 200, "text/html");
    }};
    support::FakeDongleHost dongle{support::FakeDongleHost::onLoopback()};
    plat::Value settings{Json::objectValue};  // as written to the home's settings file
    std::shared_ptr<ZKGenericDeviceDataTransmitter> transmitter =
        ZKGenericDeviceDataTransmitter::create(dongle.projector().port(), dongle.webPort());
};
