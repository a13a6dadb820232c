/*
 * Passes one frame between threads under a mutex: expect() arms it, arrived() makes the frame and
 * take() collects it.
 */
#include "platform/web/EarlyFrame.h"

#include <utility>

namespace plat::web {

void EarlyFrame::expect(int width, int height, double scale, std::shared_ptr<ScreencastFrame::DecodeCount> decodes) {
    std::lock_guard lock(m_mutex);
    m_expected = true;
    m_width = width;
    m_height = height;
    m_scale = scale;
    m_decodes = std::move(decodes);
    // A frame left from an earlier expectation would carry the old scale.
    m_made.reset();
}

std::function<void()> EarlyFrame::arrived(const plat::Value& params) {
    std::lock_guard lock(m_mutex);
    // Disarms before the data is checked, so even a frame without data uses up the expectation.
    if (!std::exchange(m_expected, false)) {
        return nullptr;
    }
    const plat::Value* data = plat::findMember(params, "data");
    if (!data || !data->isString()) {
        return nullptr;
    }
    m_made = std::make_shared<ScreencastFrame>(data->asString(), m_scale, m_decodes);
    m_made->expectAhead();
    // The closure owns the frame and copies the size, so it decodes outside the lock, unaffected
    // by a later take() or expect().
    return [frame = m_made, width = m_width, height = m_height] { frame->decodeAhead(width, height); };
}

std::shared_ptr<ScreencastFrame> EarlyFrame::take(const std::string& base64Jpeg) {
    std::lock_guard lock(m_mutex);
    m_expected = false;
    auto made = std::exchange(m_made, nullptr);
    return made && made->base64Jpeg() == base64Jpeg ? made : nullptr;
}

}  // namespace plat::web
