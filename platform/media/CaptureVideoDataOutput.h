#pragma once
// Hands each frame of a running session to its sample-buffer delegate on the delegate's serial
// queue. With alwaysDiscardsLateVideoFrames (the default) a frame that falls due while the
// delegate still runs is dropped, never queued; the next one is the newest.

#include "platform/core/DispatchQueue.h"
#include "platform/media/CaptureConnection.h"
#include "platform/media/SampleBuffer.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace plat::media {

class CaptureVideoDataOutput;

class CaptureVideoDataOutputSampleBufferDelegate {
public:
    virtual ~CaptureVideoDataOutputSampleBufferDelegate() = default;
    virtual void captureOutputDidOutputSampleBufferFromConnection(CaptureVideoDataOutput& output,
                                                                  const SampleBuffer& sampleBuffer,
                                                                  CaptureConnection& connection) = 0;
};

class CaptureVideoDataOutput : public std::enable_shared_from_this<CaptureVideoDataOutput> {
public:
    static std::shared_ptr<CaptureVideoDataOutput> create() { return std::make_shared<CaptureVideoDataOutput>(); }

    bool alwaysDiscardsLateVideoFrames() const { return m_discardLate; }
    void setAlwaysDiscardsLateVideoFrames(bool discard) { m_discardLate = discard; }
    void setSampleBufferDelegate(std::weak_ptr<CaptureVideoDataOutputSampleBufferDelegate> delegate,
                                 DispatchQueue queue);
    // The connection for video, once the output is in a session with a camera.
    std::shared_ptr<CaptureConnection> connectionWithMediaType(const std::string& mediaType) const;

    // For the session: offers a frame; answers whether it was taken.
    bool offer(SampleBuffer frame);
    void setConnection(std::shared_ptr<CaptureConnection> connection);

private:
    std::atomic<bool> m_discardLate{true};
    mutable std::mutex m_lock;  // guards the fields below
    std::weak_ptr<CaptureVideoDataOutputSampleBufferDelegate> m_delegate;
    std::optional<DispatchQueue> m_queue;
    std::shared_ptr<CaptureConnection> m_connection;
    bool m_busy = false;  // the delegate is running
};

}  // namespace plat::media
