/*
 * Decodes one screencast frame on request; both public calls go through decode() unless m_full
 * already holds a result, and decode() itself may fill m_full.
 */
#include "platform/web/ScreencastFrame.h"

#include "platform/foundation/Base64.h"
#include "platform/graphics/JpegCodec.h"

#include <utility>

namespace plat::web {

ScreencastFrame::ScreencastFrame(std::string base64Jpeg, double scale, std::shared_ptr<DecodeCount> decodes)
    : m_base64Jpeg(std::move(base64Jpeg)), m_scale(scale), m_decodes(std::move(decodes)) {}

std::shared_ptr<const plat::Image> ScreencastFrame::image() {
    if (auto kept = m_full.get()) {
        return *kept;
    }
    auto image = decode(0, 0);
    // A null is kept too, so data that failed here is not decoded again by either call.
    m_full.set(image);
    return image;
}

std::shared_ptr<const plat::Image> ScreencastFrame::imageAtLeast(int width, int height) {
    if (auto kept = m_full.get()) {
        return *kept;
    }
    return decode(width, height);
}

std::shared_ptr<const plat::Image> ScreencastFrame::decode(int minWidth, int minHeight) {
    auto bytes = plat::base64Decode(m_base64Jpeg);
    auto size = bytes ? plat::jpegPixelSize(*bytes) : std::nullopt;
    auto image = size ? plat::decodeJPEGHalvedAtLeast(*bytes, minWidth, minHeight) : std::nullopt;
    if (m_decodes) {
        ++*m_decodes;
    }
    if (!size || !image) {
        return nullptr;
    }
    // A frame 1600 pixels wide at scale 2, decoded to 400 pixels, gets 2 * 400 / 1600 = 0.5: both
    // span 800 points.
    image->setScale(m_scale * image->width() / size->width);
    auto decoded = std::make_shared<const plat::Image>(std::move(*image));
    if (decoded->width() == size->width) {
        m_full.with([&](auto& full) {
            // Another thread may have kept its picture first; that one stays.
            if (!full) {
                full = decoded;
            }
        });
    }
    return decoded;
}

}  // namespace plat::web
