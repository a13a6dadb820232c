/*
 * Drives frames from one camera to the outputs through a chain of delayed tasks on the session's
 * serial queue. startRunning readies the camera and queues the first tick; each tick queues the
 * next, then fetches a frame, turns it for each connection and offers it. Every start and stop
 * changes m_generation, which ends older chains. The tasks hold weak pointers, so the session must
 * be owned by a shared_ptr, as create gives it. A registry of started sessions lets stopAllRunning
 * find them.
 */
#include "platform/media/CaptureSession.h"

#include "platform/core/Clock.h"
#include "platform/foundation/Log.h"

#include <algorithm>

namespace plat::media {

namespace {

// The sessions started so far, each once; expired and stopped ones are dropped as others start.
struct CaptureSessionRegistry {
    // Taken before a session's m_lock, since startRunning calls isRunning under it; so it must not
    // be taken with m_lock held.
    std::mutex lock;
    std::vector<std::weak_ptr<CaptureSession>> sessions;
};

CaptureSessionRegistry& captureSessionRegistry() {
    static auto* registry = new CaptureSessionRegistry();  // outlives the exit handlers
    return *registry;
}

}  // namespace

CaptureSession::~CaptureSession() {
    stopRunning();
}

std::string CaptureSession::sessionPreset() const {
    std::lock_guard guard(m_lock);
    return m_preset;
}

// Without an input any known preset is accepted; canAddInput then checks the camera against the
// preset chosen.
bool CaptureSession::canSetSessionPreset(const std::string& preset) const {
    std::lock_guard guard(m_lock);
    if (sizeOfPreset(preset).width == 0) {
        return false;
    }
    return !m_input || m_input->device()->supportsAVCaptureSessionPreset(preset);
}

void CaptureSession::setSessionPreset(const std::string& preset) {
    // Checked before locking, because canSetSessionPreset takes m_lock itself. While running, the
    // new size reaches the camera with the next tick, through captureFrame.
    if (canSetSessionPreset(preset)) {
        std::lock_guard guard(m_lock);
        m_preset = preset;
        if (m_input) {
            m_input->setFormatSize(sizeOfPreset(preset));
        }
    }
}

// A session has one input at most; another is refused until removeInput takes out the first.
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
    m_input->setFormatSize(sizeOfPreset(m_preset));
    // Serves outputs added before the input; addOutput connects those that come after. A new
    // connection starts at landscape right, so an orientation set on an earlier one has to be set
    // again.
    for (const auto& output : m_outputs) {
        output->setConnection(std::make_shared<CaptureConnection>());
    }
}

void CaptureSession::removeInput(const std::shared_ptr<CaptureDeviceInput>& input) {
    std::lock_guard guard(m_lock);
    if (input && input == m_input) {
        if (m_running) {
            m_input->device()->stopCapture();
        }
        m_input->setFormatSize({});
        m_input.reset();
        for (const auto& output : m_outputs) {
            output->setConnection(nullptr);
        }
    }
}

// Refusing an output already present keeps it from being offered each frame twice.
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
        Error error;
        if (!m_input->device()->startCapture(sizeOfPreset(m_preset), &error)) {
            log("Capture session cannot start: " + error.localizedDescription);
            return;
        }
        m_running = true;
        // Marks the ticks of this run. A first start gives 1, a stop 2 and a second start 3, so a
        // tick still queued with 1 returns at once; otherwise two chains would run side by side
        // and double the frame rate.
        generation = ++m_generation;
        duration = m_input->device()->activeVideoMinFrameDuration();
    }
    std::weak_ptr<CaptureSession> weak = weak_from_this();
    {
        auto& registry = captureSessionRegistry();
        std::lock_guard guard(registry.lock);
        std::erase_if(registry.sessions, [this](const auto& known) {
            auto session = known.lock();
            return !session || session.get() == this || !session->isRunning();
        });
        registry.sessions.push_back(weak);
    }
    m_queue.after(duration, [weak, generation] {
        if (auto self = weak.lock()) {
            self->tick(generation);
        }
    });
}

void CaptureSession::stopAllRunning() {
    // Strong references keep the sessions and their queues alive through the wait below, and let
    // the registry lock go before any session is stopped.
    std::vector<std::shared_ptr<CaptureSession>> sessions;
    {
        auto& registry = captureSessionRegistry();
        std::lock_guard guard(registry.lock);
        for (const auto& known : registry.sessions) {
            if (auto session = known.lock()) {
                sessions.push_back(std::move(session));
            }
        }
        registry.sessions.clear();
    }
    for (const auto& session : sessions) {
        // Stopping comes first: a tick that begins afterwards finds its generation outdated, so
        // the wait is for no more than the frame in progress.
        session->stopRunning();
        session->m_queue.sync([] {});  // a tick under way ends first
    }
}

void CaptureSession::stopRunning() {
    std::lock_guard guard(m_lock);
    if (m_running && m_input) {
        m_input->device()->stopCapture();
    }
    m_running = false;
    ++m_generation;
}

bool CaptureSession::isRunning() const {
    std::lock_guard guard(m_lock);
    return m_running;
}

void CaptureSession::tick(unsigned generation) {
    std::vector<std::shared_ptr<CaptureVideoDataOutput>> outputs;
    std::shared_ptr<CaptureDevice> device;
    PixelSize size;
    long index;
    double duration;
    {
        std::lock_guard guard(m_lock);
        if (generation != m_generation || !m_input) {
            return;
        }
        // Copied under the lock so that fetching, turning and offering the frame run without it,
        // and other threads can use the session meanwhile.
        outputs = m_outputs;
        device = m_input->device();
        size = sizeOfPreset(m_preset);
        index = m_frameIndex++;
        duration = m_input->device()->activeVideoMinFrameDuration();
    }
    std::weak_ptr<CaptureSession> weak = weak_from_this();
    // Queued before the frame is fetched, so the work does not add to the spacing: at 1/30 s, 10
    // ms of work still leaves ticks about 33 ms apart, not 43. It also keeps the chain going when
    // the camera has no frame.
    m_queue.after(duration, [weak, generation] {
        if (auto self = weak.lock()) {
            self->tick(generation);
        }
    });
    auto frame = device->captureFrame(size, index, Clock::now());
    if (!frame) {
        return;  // the camera has nothing new yet
    }
    for (const auto& output : outputs) {
        // The connection may be gone since the outputs were copied. Each output gets its own
        // turned frame, as the orientation belongs to the connection.
        auto connection = output->connectionWithMediaType(AVMediaTypeVideo);
        if (connection) {
            output->offer(turnedTo(*frame, connection->videoOrientation()));
        }
    }
}

SampleBuffer CaptureSession::makeFrame(PixelSize size, long index, CaptureVideoOrientation orientation, double time) {
    return turnedTo(CaptureDevice::syntheticPicture(size, index, time), orientation);
}

}  // namespace plat::media
