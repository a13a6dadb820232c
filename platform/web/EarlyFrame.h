#pragma once
// The first screencast frame of a page's new document, decoded as it comes in: on the browser's
// reading thread, before the main queue takes it up, which then decodes the part not begun yet
// beside it. Only a frame expected is decoded so; the main queue takes it by its text, so the
// picture it shows is the one it would have decoded itself. Any thread.

#include "platform/foundation/Value.h"
#include "platform/web/ScreencastFrame.h"

#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace plat::web {

class EarlyFrame {
public:
    // The next frame is decoded as it comes, at the scaling for width x height, at that scale,
    // its decodes counted in `decodes`.
    void expect(int width, int height, double scale, std::shared_ptr<ScreencastFrame::DecodeCount> decodes);
    // A frame came in (Page.screencastFrame's params): when one is expected, it is made now, and
    // its decode comes back to run once the frame is on its way to the main queue.
    std::function<void()> arrived(const plat::Value& params);
    // The frame made for this text, if it came in (taken once); nothing more is expected.
    std::shared_ptr<ScreencastFrame> take(const std::string& base64Jpeg);

private:
    std::mutex m_mutex;  // guards what follows
    bool m_expected = false;
    int m_width = 0;
    int m_height = 0;
    double m_scale = 1;
    std::shared_ptr<ScreencastFrame::DecodeCount> m_decodes;
    std::shared_ptr<ScreencastFrame> m_made;
};

}  // namespace plat::web
