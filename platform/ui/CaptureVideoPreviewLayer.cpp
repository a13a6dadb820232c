/*
 * Shows a capture session's frames in a layer. The layer adds its own video output to the session;
 * the output hands frames to a Feed on a serial queue, and the Feed turns each into an image and
 * passes it to the layer on the main queue. Destroying the layer takes the output off the session
 * again.
 */
#include "platform/ui/CaptureVideoPreviewLayer.h"

#include "platform/core/DispatchQueue.h"

namespace plat::ui {

using namespace plat::media;

// Turns frames into the layer's contents on the main queue.
class CaptureVideoPreviewLayer::Feed : public CaptureVideoDataOutputSampleBufferDelegate {
public:
    explicit Feed(std::weak_ptr<ui::Layer> layer) : m_layer(std::move(layer)) {}

    void captureOutputDidOutputSampleBufferFromConnection(CaptureVideoDataOutput&, const SampleBuffer& frame,
                                                          CaptureConnection&) override {
        auto image = std::make_shared<const Image>(
            Image::fromPixels(frame.width, frame.height, frame.bgra.data(), static_cast<size_t>(frame.bytesPerRow),
                              Image::PixelFormat::BGRA, Image::AlphaMode::Premultiplied));
        DispatchQueue::main().async([layer = m_layer, image] {
            if (auto shown = layer.lock()) {
                shown->setContents(image);
            }
        });
    }

private:
    // Weak because the layer owns its Feed; a strong pointer back would keep both alive forever.
    std::weak_ptr<ui::Layer> m_layer;
};

std::shared_ptr<CaptureVideoPreviewLayer> CaptureVideoPreviewLayer::layerWithSession(
    const std::shared_ptr<CaptureSession>& session) {
    auto layer = std::make_shared<CaptureVideoPreviewLayer>();
    layer->m_session = session;
    // The Feed needs a shared pointer to the layer, so it is made here and not in a constructor.
    layer->m_feed = std::make_shared<Feed>(layer);
    layer->m_output = CaptureVideoDataOutput::create();
    // The delegate is set before the output joins the session, so the first frame already has a
    // receiver.
    layer->m_output->setSampleBufferDelegate(layer->m_feed, DispatchQueue::serial("plat.media.PreviewLayer"));
    if (session) {
        session->addOutput(layer->m_output);
    }
    return layer;
}

CaptureVideoPreviewLayer::~CaptureVideoPreviewLayer() {
    // The session is held weakly; if it has already gone, there is nothing to detach from.
    if (auto session = m_session.lock()) {
        session->removeOutput(m_output);
    }
}

std::shared_ptr<CaptureConnection> CaptureVideoPreviewLayer::connection() const {
    // Relies on the output that layerWithSession() creates.
    return m_output->connectionWithMediaType(AVMediaTypeVideo);
}

}  // namespace plat::ui
