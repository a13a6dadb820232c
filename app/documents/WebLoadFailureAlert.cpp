/*
 * Decides whether a failed load is shown, from a flag for a user's load still awaiting its outcome
 * and a weak pointer to the last alert.
 */
#include "app/documents/WebLoadFailureAlert.h"

#include "platform/foundation/Localized.h"
#include "platform/ui/AlertView.h"
#include "platform/web/WebErrors.h"

#include <utility>

void WebLoadFailureAlert::navigationStarts(plat::web::WebViewNavigationType type) {
    if (type == plat::web::WebViewNavigationType::LinkClicked ||
        type == plat::web::WebViewNavigationType::FormSubmitted) {
        m_awaited = true;
    }
}

bool WebLoadFailureAlert::loadFailed(const plat::Error& error) {
    const bool cancelled = error.domain == plat::web::kURLErrorDomain && error.code == plat::web::kURLErrorCancelled;
    const bool plugIn =
        error.domain == plat::web::kWebKitErrorDomain && error.code == plat::web::kWebKitErrorPlugInLoadFailed;
    // Returns before the flag is cleared, so the cancelling of one load does not use up the wait
    // of the load that replaced it.
    if (cancelled || plugIn) {
        return false;
    }
    // The exchange stands first so that the flag is cleared even when the error ends the page.
    if (!std::exchange(m_awaited, false) && !plat::web::endsPage(error)) {
        return false;
    }
    if (auto shown = m_alert.lock(); shown && shown->isVisible()) {
        return false;
    }
    auto alert =
        plat::ui::AlertView::create(plat::localized("Error"), error.localizedDescription, {}, plat::localized("OK"));
    m_alert = alert;
    alert->show();
    return true;
}
