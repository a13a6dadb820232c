#pragma once
// The link from a session's camera to an output; its video orientation turns the frames (the
// camera's own pictures are landscape right).

#include <atomic>

namespace plat::media {

enum class CaptureVideoOrientation { Portrait = 1, PortraitUpsideDown = 2, LandscapeRight = 3, LandscapeLeft = 4 };

class CaptureConnection {
public:
    bool isVideoOrientationSupported() const { return true; }
    CaptureVideoOrientation videoOrientation() const { return m_orientation; }
    void setVideoOrientation(CaptureVideoOrientation orientation) { m_orientation = orientation; }

private:
    std::atomic<CaptureVideoOrientation> m_orientation{CaptureVideoOrientation::LandscapeRight};
};

}  // namespace plat::media
