/*
 * Owns the record controllers of the current receiver and posts what they finish. setDeviceHost()
 * has to come first, because it creates them; startUpdateInfos() then starts the app record, and
 * finished records come back through didInfoControllerFinishUpdate(), which chooses the cloud path
 * and uploads. For a ZKGenericDevice that callback also starts the fetch of the receiver's own
 * information. The two web-video controllers are created here but started elsewhere.
 */
#include "app/cloud/ZKSchemaPushController.h"

#include "app/cloud/ZKFunctionURLs.h"
#include "app/cloud/ZKSchemaChromeCastInfoController.h"
#include "app/cloud/ZKSchemaDemoInfoController.h"
#include "app/cloud/ZKSchemaDongleInfoController.h"
#include "app/cloud/ZKSchemaScreenInfoController.h"
#include "app/cloud/ZKSchemaWebVideoInfoController.h"
#include "app/cloud/ZKSchemaWebVideoReportInfoController.h"
#include "app/receivers/ZKChromecastDevice.h"
#include "app/receivers/ZKDemoDevice.h"
#include "app/receivers/ZKGenericDevice.h"
#include "app/receivers/ZKScreenDevice.h"
#include "platform/core/Guarded.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Settings.h"
#include "platform/http/HttpClient.h"
#include "platform/services/Analytics.h"

#include <utility>

namespace {

plat::Guarded<std::shared_ptr<ZKSchemaPushController>>& instance() {
    static plat::Guarded<std::shared_ptr<ZKSchemaPushController>> controller;
    return controller;
}

}  // namespace

std::shared_ptr<ZKSchemaPushController> ZKSchemaPushController::sharedInstance() {
    // The test and the creation share one with() call, so they act on the slot as a single step.
    return instance().with([](std::shared_ptr<ZKSchemaPushController>& controller) {
        if (!controller) {
            controller.reset(new ZKSchemaPushController());
        }
        return controller;
    });
}

void ZKSchemaPushController::resetForTesting() {
    // The old controller goes after the slot is let go.
    instance().exchange(nullptr);
}

bool ZKSchemaPushController::deviceShouldUploadSchema(const std::shared_ptr<ZKPrototypeDevice>&) const {
    return true;
}

void ZKSchemaPushController::setDeviceHost(const std::shared_ptr<ZKPrototypeDevice>& device) {
    // A null device does not clear the current one: the old receiver and its controllers stay in
    // place.
    if (!device || device == m_deviceHost || !deviceShouldUploadSchema(device)) {
        return;
    }
    m_deviceHost = device;
    m_appInfoController.reset();
    m_dongleInfoController.reset();
    m_webVideoInfoController.reset();
    ZKSchemaBaseInfoController::Parameters parameters{{kZKSchemaInfoHostKey, device}};
    // Passed on as a weak reference, because this object owns the controllers and a strong one
    // back would keep both alive forever.
    std::weak_ptr<ZKLumoraSchemaBaseInfoDelegate> self = shared_from_this();
    // The first match wins, so a class derived from another one tested here has to come before it.
    // An unknown kind falls through to the general app record, which leaves m_appInfoController
    // set in every case.
    if (device->isKindOfClass(ZKScreenDevice::kClassName)) {
        m_appInfoController = ZKSchemaScreenInfoController::create(self, parameters);
    } else if (device->isKindOfClass(ZKDemoDevice::kClassName)) {
        m_appInfoController = ZKSchemaDemoInfoController::create(self, parameters);
    } else if (device->isKindOfClass(ZKGenericDevice::kClassName)) {
        m_appInfoController = ZKSchemaAppInfoController::create(self, parameters);
    } else if (device->isKindOfClass(ZKChromecastDevice::kClassName)) {
        m_appInfoController = ZKSchemaChromeCastInfoController::create(self, parameters);
    } else {
        m_appInfoController = ZKSchemaAppInfoController::create(self, parameters);
    }
    m_webVideoInfoController = ZKSchemaWebVideoInfoController::create(self, parameters);
    m_webVideoReportController = ZKSchemaWebVideoReportInfoController::create(self, parameters);
    m_dongleInfoController = ZKSchemaDongleInfoController::create(self, parameters);
}

void ZKSchemaPushController::startUpdateInfos() {
    // Checked before anything starts, not just during encryption: reportEncrypted() calls the
    // delegate even without an envelope, and that callback can go on to the dongle record, which
    // needs no key.
    if (plat::Settings::shared().schemaPushKey().empty()) {
        plat::logOnce("Schema push: the setting \"schemaPushKey\" is missing; nothing is sent.");
        return;
    }
    // Before the first setDeviceHost() there is no controller, and the call does nothing.
    if (deviceShouldUploadSchema(m_deviceHost) && m_appInfoController) {
        m_appInfoController->startSchemaInfoUpdate();
    }
}

std::optional<plat::Value> ZKSchemaPushController::appInfo() const {
    return m_appInfoController ? m_appInfoController->infoDictionary() : std::nullopt;
}

std::optional<plat::Value> ZKSchemaPushController::dongleInfo() const {
    return m_dongleInfoController ? m_dongleInfoController->infoDictionary() : std::nullopt;
}

void ZKSchemaPushController::didInfoControllerFinishUpdate(
    const std::shared_ptr<ZKSchemaBaseInfoController>& controller, const std::optional<plat::Value>& Object) {
    // This is the readable record. Object is what gets uploaded: an envelope from
    // reportEncrypted(), or the plain record from the dongle controller.
    auto record = controller->infoDictionary();
    plat::services::Analytics::shared().logEvent(
        "didInfoControllerFinishUpdate, class:" + controller->className(),
        {{"infoCotnroller.InfoDictionary", record ? plat::writeJson(*record) : "(null)"}});

    // Every path is built from the app record, whichever controller has finished; without an app
    // controller this is a null value.
    auto info = appInfo().value_or(plat::Value());
    std::string path;
    // The screen, demo and Chromecast controllers derive from ZKSchemaAppInfoController, so this
    // one test covers them too.
    bool isAppInfo = std::dynamic_pointer_cast<ZKSchemaAppInfoController>(controller) != nullptr;
    if (isAppInfo) {
        path = ZKFunctionURLs::appInfoPathWithDevice(m_deviceHost, info);
    } else if (std::dynamic_pointer_cast<ZKSchemaDongleInfoController>(controller)) {
        path = ZKFunctionURLs::dongleInfoPathWithDevice(m_deviceHost, info);
    } else if (std::dynamic_pointer_cast<ZKSchemaWebVideoInfoController>(controller)) {
        path = ZKFunctionURLs::webVideoPathWithDevice(m_deviceHost, info);
    } else if (std::dynamic_pointer_cast<ZKSchemaWebVideoReportInfoController>(controller)) {
        path = ZKFunctionURLs::webVideoReportPathWithDevice(m_deviceHost, info);
    } else {
        plat::log("Schema push: no cloud path for " + controller->className());
        return;
    }
    uploadInfo(Object, ZKFunctionURLs::schemaPushBaseURL(), path);
    // Runs without waiting for the post, and even if uploadInfo() had nothing to send. The dongle
    // controller's own finish is not an app record, so the chain ends after one step. The dongle
    // controller asserts that its weakly held receiver still exists; m_deviceHost keeps the
    // current one alive.
    if (isAppInfo && m_deviceHost && m_deviceHost->isKindOfClass(ZKGenericDevice::kClassName) &&
        m_dongleInfoController) {
        m_dongleInfoController->startSchemaInfoUpdate();
    }
}

void ZKSchemaPushController::uploadInfo(const std::optional<plat::Value>& info, const std::optional<plat::URL>& baseURL,
                                        const std::string& urlPath) {
    // A record whose encryption failed arrives here empty and is dropped.
    if (!info || !baseURL) {
        return;
    }
    // The two parts are joined as they are, so any slash between them must already be in one of
    // them.
    auto request = plat::http::HttpClientRequest::postJson(baseURL->absoluteString() + urlPath, *info);
    request.acceptContentType("text/plain");
    request.acceptContentType("text/html");
    // Caps the answer at 1,048,576 bytes.
    request.maxResponseLength = 1 << 20;
    plat::http::HttpClient::send(request, [](const plat::http::HttpResult&) {});  // the answer is not used
}
