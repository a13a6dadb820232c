#pragma once
// The alert of a web screen's failed page load: at most one for each load the user started
// (the screen opening its page, the address typed, the toolbar's back, forward and reload, a link
// or a form in the page), and one at a time. A failure that no such load asked for (the browser
// trying again by itself, a page's script) shows nothing, nor does a cancelled load or a missing
// plug-in. A page that has gone (its browser or its renderer ended) is said whoever started its
// load. Main thread.

#include "platform/foundation/Error.h"
#include "platform/web/WebViewDelegate.h"

#include <memory>

namespace plat::ui {
class AlertView;
}

class WebLoadFailureAlert {
public:
    // The screen starts a load for the user.
    void loadStarted() { m_awaited = true; }
    // A navigation the page asks for: a link or a form counts as the user's.
    void navigationStarts(plat::web::WebViewNavigationType type);
    // Shows the error when it ends a load of the user's and no alert of this screen is up; answers
    // whether it did. Either way that load has had its failure.
    bool loadFailed(const plat::Error& error);

private:
    bool m_awaited = false;
    std::weak_ptr<plat::ui::AlertView> m_alert;  // while it is shown
};
