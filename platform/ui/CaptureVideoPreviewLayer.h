#pragma once
// A layer showing a capture session's latest frame (aspect fill by default). It takes its frames
// through an output of its own on the session, so it drops frames like any output, and shows each
// on the main queue. Its connection turns the picture like any other.

#include "platform/media/CaptureSession.h"
#include "platform/ui/Layer.h"

#include <memory>
#include <string>

namespace plat::ui {

inline const std::string AVLayerVideoGravityResizeAspect = "AVLayerVideoGravityResizeAspect";
inline const std::string AVLayerVideoGravityResizeAspectFill = "AVLayerVideoGravityResizeAspectFill";
inline const std::string AVLayerVideoGravityResize = "AVLayerVideoGravityResize";

class CaptureVideoPreviewLayer : public Layer {
public:
    static std::shared_ptr<CaptureVideoPreviewLayer> layerWithSession(
        const std::shared_ptr<media::CaptureSession>& session);
    ~CaptureVideoPreviewLayer();

    const std::string& videoGravity() const { return m_gravity; }
    void setVideoGravity(const std::string& gravity) { m_gravity = gravity; }
    // The connection of the layer's own output; null once the session lost its camera.
    std::shared_ptr<media::CaptureConnection> connection() const;

private:
    class Feed;

    std::weak_ptr<media::CaptureSession> m_session;
    std::shared_ptr<media::CaptureVideoDataOutput> m_output;
    std::shared_ptr<Feed> m_feed;
    std::string m_gravity = AVLayerVideoGravityResizeAspectFill;
};

}  // namespace plat::ui
