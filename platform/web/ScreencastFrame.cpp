#include "platform/web/ScreencastFrame.h"

#include "platform/foundation/Base64.h"
#include "platform/graphics/JpegCodec.h"

#include <utility>

namespace plat::web {

ScreencastFrame::ScreencastFrame(std::string base64Jpeg, double scale, std::shared_ptr<long> decodes)
    : m_base64Jpeg(std::move(base64Jpeg)), m_scale(scale), m_decodes(std::move(decodes)) {}

std::shared_ptr<const plat::Image> ScreencastFrame::image() {
    if (m_decoded) {
        return m_image;
    }
    m_decoded = true;
    auto bytes = plat::base64Decode(m_base64Jpeg);
    std::string().swap(m_base64Jpeg);
    auto image = bytes ? plat::decodeJPEG(*bytes) : std::nullopt;
    if (m_decodes) {
        ++*m_decodes;
    }
    if (image) {
        image->setScale(m_scale);
        m_image = std::make_shared<plat::Image>(std::move(*image));
    }
    return m_image;
}

}  // namespace plat::web
