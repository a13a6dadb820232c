#include "platform/media/CaptureDevice.h"

#include "platform/core/DispatchQueue.h"
#include "platform/foundation/Assert.h"
#include "platform/foundation/Settings.h"

namespace plat::media {

namespace {

constexpr double kFocusTime = 0.3;

std::vector<SyntheticCamera> defaultCameras() {
    return {
        {"Back Camera",
         CaptureDevicePosition::Back,
         {AVCaptureSessionPresetLow, AVCaptureSessionPresetMedium, AVCaptureSessionPresetHigh,
          AVCaptureSessionPresetiFrame960x540},
         true,
         false},
        {"Front Camera",
         CaptureDevicePosition::Front,
         {AVCaptureSessionPresetLow, AVCaptureSessionPresetMedium, AVCaptureSessionPresetHigh},
         false,
         false},
    };
}

struct Cameras {
    std::mutex lock;
    std::vector<SyntheticCamera> cameras = defaultCameras();
    std::vector<std::shared_ptr<CaptureDevice>> devices;  // made on first use, one per camera
};

Cameras& cameras() {
    static auto* shared = new Cameras();
    return *shared;
}

}  // namespace

PixelSize sizeOfPreset(const std::string& preset) {
    static const std::map<std::string, PixelSize> sizes = {
        {AVCaptureSessionPresetLow, {192, 144}},
        {AVCaptureSessionPresetMedium, {480, 360}},
        {AVCaptureSessionPresetHigh, {1280, 720}},
        {AVCaptureSessionPresetiFrame960x540, {960, 540}},
    };
    auto found = sizes.find(preset);
    return found == sizes.end() ? PixelSize{} : found->second;
}

std::vector<std::shared_ptr<CaptureDevice>> CaptureDevice::devicesWithMediaType(const std::string& mediaType) {
    if (mediaType != AVMediaTypeVideo || Settings::shared().string("cameraSource", "synthetic") != "synthetic") {
        return {};
    }
    auto& c = cameras();
    std::lock_guard guard(c.lock);
    if (c.devices.size() != c.cameras.size()) {
        c.devices.clear();
        for (const auto& camera : c.cameras) {
            c.devices.push_back(std::make_shared<CaptureDevice>(camera));
        }
    }
    return c.devices;
}

void CaptureDevice::setSyntheticCameras(std::vector<SyntheticCamera> synthetic) {
    auto& c = cameras();
    std::lock_guard guard(c.lock);
    c.cameras = std::move(synthetic);
    c.devices.clear();
}

void CaptureDevice::resetForTesting() {
    setSyntheticCameras(defaultCameras());
}

bool CaptureDevice::lockForConfiguration(Error* error) {
    std::lock_guard guard(m_lock);
    if (m_camera.lockFails) {
        if (error) {
            *error = Error{"AVFoundationErrorDomain", -11852, "Cannot Use " + m_camera.name, {}};
        }
        return false;
    }
    m_locked = true;
    return true;
}

void CaptureDevice::unlockForConfiguration() {
    std::lock_guard guard(m_lock);
    m_locked = false;
}

double CaptureDevice::activeVideoMinFrameDuration() const {
    std::lock_guard guard(m_lock);
    return m_minFrameDuration;
}

void CaptureDevice::setActiveVideoMinFrameDuration(double seconds) {
    std::lock_guard guard(m_lock);
    ZK_ASSERT(m_locked,
              "-[AVCaptureDevice setActiveVideoMinFrameDuration:] May not be called without first "
              "successfully gaining exclusive access to the device");
    m_minFrameDuration = seconds;
}

double CaptureDevice::activeVideoMaxFrameDuration() const {
    std::lock_guard guard(m_lock);
    return m_maxFrameDuration;
}

void CaptureDevice::setActiveVideoMaxFrameDuration(double seconds) {
    std::lock_guard guard(m_lock);
    ZK_ASSERT(m_locked,
              "-[AVCaptureDevice setActiveVideoMaxFrameDuration:] May not be called without first "
              "successfully gaining exclusive access to the device");
    m_maxFrameDuration = seconds;
}

bool CaptureDevice::isFocusModeSupported(CaptureFocusMode mode) const {
    return mode == CaptureFocusMode::Locked || m_camera.focusPointOfInterestSupported;
}

CaptureFocusMode CaptureDevice::focusMode() const {
    std::lock_guard guard(m_lock);
    return m_focusMode;
}

void CaptureDevice::setFocusPointOfInterest(double, double) {
    std::lock_guard guard(m_lock);
    ZK_ASSERT(m_locked && m_camera.focusPointOfInterestSupported,
              "-[AVCaptureDevice setFocusPointOfInterest:] Setting focusPointOfInterest is not supported by this "
              "device or it is not locked for configuration");
}

void CaptureDevice::setFocusMode(CaptureFocusMode mode) {
    {
        std::lock_guard guard(m_lock);
        ZK_ASSERT(m_locked && isFocusModeSupported(mode),
                  "-[AVCaptureDevice setFocusMode:] Unsupported focus mode or the device is not locked for "
                  "configuration");
        m_focusMode = mode;
    }
    if (mode == CaptureFocusMode::AutoFocus) {
        setAdjusting(true);
        std::weak_ptr<CaptureDevice> weak = weak_from_this();
        DispatchQueue::main().after(kFocusTime, [weak] {
            if (auto self = weak.lock()) {
                self->setAdjusting(false);
            }
        });
    }
}

bool CaptureDevice::isAdjustingFocus() const {
    std::lock_guard guard(m_lock);
    return m_adjusting;
}

int CaptureDevice::addAdjustingFocusObserver(FocusObserver observer) {
    std::lock_guard guard(m_lock);
    m_observers[m_nextToken] = std::move(observer);
    return m_nextToken++;
}

void CaptureDevice::removeAdjustingFocusObserver(int token) {
    std::lock_guard guard(m_lock);
    m_observers.erase(token);
}

void CaptureDevice::setAdjusting(bool adjusting) {
    {
        std::lock_guard guard(m_lock);
        if (m_adjusting == adjusting) {
            return;
        }
        m_adjusting = adjusting;
    }
    std::weak_ptr<CaptureDevice> weak = weak_from_this();
    DispatchQueue::main().async([weak, adjusting] {
        auto self = weak.lock();
        if (!self) {
            return;
        }
        std::map<int, FocusObserver> observers;
        {
            std::lock_guard guard(self->m_lock);
            observers = self->m_observers;
        }
        for (const auto& [token, observer] : observers) {
            observer(adjusting);
        }
    });
}

}  // namespace plat::media
