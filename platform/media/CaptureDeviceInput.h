#pragma once
// A camera as a session's input. Its one port carries video; the port's clean aperture is the
// picture size of the preset of the session the input is in (at the origin), zero outside one.

#include "platform/foundation/Error.h"
#include "platform/graphics/Geometry.h"
#include "platform/media/CaptureDevice.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace plat::media {

struct CaptureInputPort {
    std::string mediaType;
    Rect cleanAperture;
};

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

    std::vector<CaptureInputPort> ports() const {
        std::lock_guard guard(m_lock);
        return {{AVMediaTypeVideo, Rect(0, 0, m_format.width, m_format.height)}};
    }
    // For the session: the picture size of its preset.
    void setFormatSize(PixelSize size) {
        std::lock_guard guard(m_lock);
        m_format = size;
    }

private:
    std::shared_ptr<CaptureDevice> m_device;
    mutable std::mutex m_lock;  // guards m_format
    PixelSize m_format;
};

}  // namespace plat::media
