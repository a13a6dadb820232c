#pragma once
// A camera as a session's input.

#include "platform/foundation/Error.h"
#include "platform/media/CaptureDevice.h"

#include <memory>

namespace plat::media {

class CaptureDeviceInput {
public:
    // Null, with an error, without a camera.
    static std::shared_ptr<CaptureDeviceInput> deviceInputWithDevice(std::shared_ptr<CaptureDevice> device,
                                                                     Error* error = nullptr) {
        if (!device) {
            if (error) {
                *error = Error{"AVFoundationErrorDomain", -11814, "Cannot Record", {}};
            }
            return nullptr;
        }
        return std::make_shared<CaptureDeviceInput>(std::move(device));
    }
    explicit CaptureDeviceInput(std::shared_ptr<CaptureDevice> device) : m_device(std::move(device)) {}

    const std::shared_ptr<CaptureDevice>& device() const { return m_device; }

private:
    std::shared_ptr<CaptureDevice> m_device;
};

}  // namespace plat::media
