#include "platform/media/CaptureSession.h"

#include "platform/core/Clock.h"

#include <algorithm>

namespace plat::media {

CaptureSession::~CaptureSession() {
    std::lock_guard guard(m_lock);
    ++m_generation;
}

std::string CaptureSession::sessionPreset() const {
    std::lock_guard guard(m_lock);
    return m_preset;
}

bool CaptureSession::canSetSessionPreset(const std::string& preset) const {
    std::lock_guard guard(m_lock);
    if (sizeOfPreset(preset).width == 0) {
        return false;
    }
    return !m_input || m_input->device()->supportsAVCaptureSessionPreset(preset);
}

void CaptureSession::setSessionPreset(const std::string& preset) {
    if (canSetSessionPreset(preset)) {
        std::lock_guard guard(m_lock);
        m_preset = preset;
    }
}

bool CaptureSession::canAddInput(const std::shared_ptr<CaptureDeviceInput>& input) const {
    std::lock_guard guard(m_lock);
    return input && !m_input && input->device()->supportsAVCaptureSessionPreset(m_preset);
}

void CaptureSession::addInput(std::shared_ptr<CaptureDeviceInput> input) {
    if (!canAddInput(input)) {
        return;
    }
    std::lock_guard guard(m_lock);
    m_input = std::move(input);
    for (const auto& output : m_outputs) {
        output->setConnection(std::make_shared<CaptureConnection>());
    }
}

void CaptureSession::removeInput(const std::shared_ptr<CaptureDeviceInput>& input) {
    std::lock_guard guard(m_lock);
    if (input && input == m_input) {
        m_input.reset();
        for (const auto& output : m_outputs) {
            output->setConnection(nullptr);
        }
    }
}

bool CaptureSession::canAddOutput(const std::shared_ptr<CaptureVideoDataOutput>& output) const {
    std::lock_guard guard(m_lock);
    return output && std::find(m_outputs.begin(), m_outputs.end(), output) == m_outputs.end();
}

void CaptureSession::addOutput(std::shared_ptr<CaptureVideoDataOutput> output) {
    if (!canAddOutput(output)) {
        return;
    }
    std::lock_guard guard(m_lock);
    if (m_input) {
        output->setConnection(std::make_shared<CaptureConnection>());
    }
    m_outputs.push_back(std::move(output));
}

void CaptureSession::removeOutput(const std::shared_ptr<CaptureVideoDataOutput>& output) {
    std::lock_guard guard(m_lock);
    auto found = std::find(m_outputs.begin(), m_outputs.end(), output);
    if (found != m_outputs.end()) {
        (*found)->setConnection(nullptr);
        m_outputs.erase(found);
    }
}

void CaptureSession::startRunning() {
    unsigned generation;
    double duration;
    {
        std::lock_guard guard(m_lock);
        if (m_running || !m_input) {
            return;
        }
        m_running = true;
        generation = ++m_generation;
        duration = m_input->device()->activeVideoMinFrameDuration();
    }
    std::weak_ptr<CaptureSession> weak = weak_from_this();
    m_queue.after(duration, [weak, generation] {
        if (auto self = weak.lock()) {
            self->tick(generation);
        }
    });
}

void CaptureSession::stopRunning() {
    std::lock_guard guard(m_lock);
    m_running = false;
    ++m_generation;
}

bool CaptureSession::isRunning() const {
    std::lock_guard guard(m_lock);
    return m_running;
}

void CaptureSession::tick(unsigned generation) {
    std::vector<std::shared_ptr<CaptureVideoDataOutput>> outputs;
    PixelSize size;
    long index;
    double duration;
    {
        std::lock_guard guard(m_lock);
        if (generation != m_generation || !m_input) {
            return;
        }
        outputs = m_outputs;
        size = sizeOfPreset(m_preset);
        index = m_frameIndex++;
        duration = m_input->device()->activeVideoMinFrameDuration();
    }
    std::weak_ptr<CaptureSession> weak = weak_from_this();
    m_queue.after(duration, [weak, generation] {
        if (auto self = weak.lock()) {
            self->tick(generation);
        }
    });
    for (const auto& output : outputs) {
        auto connection = output->connectionWithMediaType(AVMediaTypeVideo);
        if (connection) {
            output->offer(makeFrame(size, index, connection->videoOrientation(), Clock::now()));
        }
    }
}

SampleBuffer CaptureSession::makeFrame(PixelSize size, long index, CaptureVideoOrientation orientation, double time) {
    bool upright =
        orientation == CaptureVideoOrientation::Portrait || orientation == CaptureVideoOrientation::PortraitUpsideDown;
    SampleBuffer frame;
    frame.width = upright ? size.height : size.width;
    frame.height = upright ? size.width : size.height;
    frame.bytesPerRow = frame.width * 4;
    frame.presentationTime = time;
    frame.bgra.resize(static_cast<size_t>(frame.bytesPerRow) * frame.height);
    long bar = (index * 8) % std::max(size.width, 1);
    for (int y = 0; y < frame.height; ++y) {
        uint8_t* row = frame.bgra.data() + static_cast<size_t>(y) * frame.bytesPerRow;
        for (int x = 0; x < frame.width; ++x) {
            // (sx, sy): the camera's own landscape-right pixel shown at (x, y).
            int sx = x, sy = y;
            switch (orientation) {
                case CaptureVideoOrientation::LandscapeRight:
                    break;
                case CaptureVideoOrientation::LandscapeLeft:
                    sx = size.width - 1 - x;
                    sy = size.height - 1 - y;
                    break;
                case CaptureVideoOrientation::Portrait:
                    sx = y;
                    sy = size.height - 1 - x;
                    break;
                case CaptureVideoOrientation::PortraitUpsideDown:
                    sx = size.width - 1 - y;
                    sy = x;
                    break;
            }
            uint8_t* p = row + x * 4;
            bool inBar = sx >= bar && sx < bar + 16;
            p[0] = static_cast<uint8_t>(sx * 255 / std::max(size.width - 1, 1));
            p[1] = static_cast<uint8_t>(sy * 255 / std::max(size.height - 1, 1));
            p[2] = inBar ? 255 : static_cast<uint8_t>(index * 9);
            p[3] = 255;
        }
    }
    return frame;
}

}  // namespace plat::media
