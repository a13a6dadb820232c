/*
 * Passes frames from a session to a delegate on the queue the delegate was set with. m_busy is set
 * while a frame waits or is being handled, and m_lock is released during the delegate's call, so
 * the delegate may call back into the output.
 */
#include "platform/media/CaptureVideoDataOutput.h"

#include "platform/media/CaptureDevice.h"

namespace plat::media {

void CaptureVideoDataOutput::setSampleBufferDelegate(std::weak_ptr<CaptureVideoDataOutputSampleBufferDelegate> delegate,
                                                     DispatchQueue queue) {
    std::lock_guard guard(m_lock);
    m_delegate = std::move(delegate);
    m_queue = std::move(queue);
}

std::shared_ptr<CaptureConnection> CaptureVideoDataOutput::connectionWithMediaType(const std::string& mediaType) const {
    std::lock_guard guard(m_lock);
    return mediaType == AVMediaTypeVideo ? m_connection : nullptr;
}

void CaptureVideoDataOutput::setConnection(std::shared_ptr<CaptureConnection> connection) {
    std::lock_guard guard(m_lock);
    m_connection = std::move(connection);
}

bool CaptureVideoDataOutput::offer(SampleBuffer frame) {
    std::lock_guard guard(m_lock);
    // With m_discardLate set, frames arriving while one is pending are dropped: if handling takes
    // 50 ms and frames come every 33, every second one is lost.
    if (!m_queue || !m_connection || m_delegate.expired() || (m_busy && m_discardLate)) {
        return false;
    }
    m_busy = true;
    auto self = shared_from_this();
    m_queue->async([self, frame = std::move(frame)] {
        std::shared_ptr<CaptureVideoDataOutputSampleBufferDelegate> delegate;
        std::shared_ptr<CaptureConnection> connection;
        {
            // Read again because the delegate or connection may have gone while the frame was
            // queued.
            std::lock_guard guard(self->m_lock);
            delegate = self->m_delegate.lock();
            connection = self->m_connection;
        }
        if (delegate && connection) {
            delegate->captureOutputDidOutputSampleBufferFromConnection(*self, frame, *connection);
        }
        std::lock_guard guard(self->m_lock);
        self->m_busy = false;
    });
    return true;
}

}  // namespace plat::media
