#pragma once
// One frame of the browser's JPEG screencast as it arrived (base64 text), decoded only when a
// picture of it is first asked for and then kept: frames nobody looks at cost no decoding.
// Main thread only.

#include "platform/graphics/Image.h"

#include <memory>
#include <string>

namespace plat::web {

class ScreencastFrame {
public:
    // `decodes`, when given, counts the frames decoded (shared by the frames of one view).
    ScreencastFrame(std::string base64Jpeg, double scale, std::shared_ptr<long> decodes = nullptr);

    // The decoded frame at the scale given; null when the data is not a JPEG.
    std::shared_ptr<const plat::Image> image();

private:
    std::string m_base64Jpeg;  // emptied once decoded
    double m_scale;
    std::shared_ptr<long> m_decodes;
    bool m_decoded = false;
    std::shared_ptr<const plat::Image> m_image;
};

}  // namespace plat::web
