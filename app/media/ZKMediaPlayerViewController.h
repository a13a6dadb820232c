#pragma once
// The media player screen: plays one item on the connected receiver and shares a web item's page
// on the social network. So far it holds what the main screen's share report reads: the page the
// item was found on and the title label.

#include "app/shell/ZKBaseViewController.h"
#include "platform/foundation/URL.h"

#include <memory>
#include <optional>

namespace plat::ui {
class Label;
}

class ZKMediaPlayerViewController : public ZKBaseViewController {
public:
    void init() override;

    const std::optional<plat::URL>& webVideoURL() const { return m_webVideoURL; }
    void setWebVideoURL(std::optional<plat::URL> url) { m_webVideoURL = std::move(url); }
    const std::shared_ptr<plat::ui::Label>& fileNameLabel() const { return m_fileNameLabel; }

private:
    std::optional<plat::URL> m_webVideoURL;
    std::shared_ptr<plat::ui::Label> m_fileNameLabel;
};
