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
    auto image = decodedAhead(0, 0).value_or(nullptr);
    if (!image) {
        image = decode(0, 0);
    }
    m_full.set(image);
    return image;
}

std::shared_ptr<const plat::Image> ScreencastFrame::imageAtLeast(int width, int height) {
    if (auto kept = m_full.get()) {
        return *kept;
    }
    if (auto ahead = decodedAhead(width, height)) {
        return *ahead;
    }
    return decode(width, height);
}

void ScreencastFrame::expectAhead() {
    std::lock_guard lock(m_aheadMutex);
    m_aheadComing = true;
}

void ScreencastFrame::decodeAhead(int width, int height) {
    auto bytes = plat::base64Decode(m_base64Jpeg);
    auto size = bytes ? plat::jpegPixelSize(*bytes) : std::nullopt;
    auto bands =
        size ? plat::JpegBandDecode::prepare(std::make_shared<const plat::Data>(std::move(*bytes)), width, height)
             : nullptr;
    if (bands) {
        bands->setScale(m_scale * bands->width() / size->width);
        if (m_decodes) {
            ++*m_decodes;
        }
    }
    {
        std::lock_guard lock(m_aheadMutex);
        m_aheadComing = false;
        if (bands) {
            m_ahead = Ahead{bands, *size, plat::jpegHalvingAtLeast(*size, width, height)};
        }
    }
    m_aheadBegun.notify_all();
    if (bands) {
        bands->work();
    }
}

std::optional<std::shared_ptr<const plat::Image>> ScreencastFrame::decodedAhead(int minWidth, int minHeight) {
    std::optional<Ahead> ahead;
    {
        std::unique_lock lock(m_aheadMutex);
        m_aheadBegun.wait(lock, [&] { return !m_aheadComing; });
        ahead = m_ahead;
    }
    if (!ahead || plat::jpegHalvingAtLeast(ahead->stored, minWidth, minHeight) != ahead->halving) {
        return std::nullopt;
    }
    auto picture = ahead->bands->finish();
    keepIfFull(picture, ahead->stored.width);
    return picture;
}

void ScreencastFrame::keepIfFull(const std::shared_ptr<const plat::Image>& picture, int fullWidth) {
    if (!picture || picture->width() != fullWidth) {
        return;
    }
    m_full.with([&](auto& full) {
        if (!full) {
            full = picture;
        }
    });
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
    image->setScale(m_scale * image->width() / size->width);
    auto decoded = std::make_shared<const plat::Image>(std::move(*image));
    keepIfFull(decoded, size->width);
    return decoded;
}

}  // namespace plat::web
