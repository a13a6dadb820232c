/*
 * Collects what scanners report on their own threads in one guarded state and turns it into alerts
 * on the main queue. Each report first changes the state under the guard, and the answer decides
 * whether an alert is queued, so repeated reports give one alert. A missing multicast DNS is held
 * until scanEnded, while missing settings and the loss or return of multicast DNS are queued at
 * once.
 */
#include "app/receivers/DiscoveryNotices.h"

#include "platform/core/DispatchQueue.h"
#include "platform/foundation/Localized.h"
#include "platform/foundation/Settings.h"
#include "platform/net/NetServiceError.h"
#include "platform/ui/AlertView.h"

#include <algorithm>

#include <utility>

DiscoveryNotices& DiscoveryNotices::shared() {
    static DiscoveryNotices notices;
    return notices;
}

void DiscoveryNotices::resetForTesting() {
    shared().m_state.set(State{});
}

void DiscoveryNotices::noteMissingSetting(const std::string& key) {
    // insert tells whether the key was new. Test and insertion share one hold of the guard, so two
    // scanners missing the same key at once raise one alert.
    if (m_state.with([&](State& state) { return state.named.insert(key).second; })) {
        showMissingSetting(key);
    }
}

void DiscoveryNotices::showMissingSetting(const std::string& key) {
    plat::DispatchQueue::main().async([message = missingSettingMessage(key, plat::Settings::defaultFile().string())] {
        auto alert =
            plat::ui::AlertView::create(plat::localized("Setting missing"), message, {}, plat::localized("OK"));
        // Recorded before it is shown, so a multicast block that runs later on the main queue
        // finds it.
        shared().m_state.with([&](State& state) { state.settingAlerts.push_back(alert); });
        alert->show();
    });
}

// Call it with the state held: it edits the list.
bool DiscoveryNotices::settingAlertUp(State& state) {
    std::erase_if(state.settingAlerts, [](const auto& alert) { return alert.expired(); });
    return !state.settingAlerts.empty();
}

bool DiscoveryNotices::holdScanFailure(const plat::Error& error) {
    // rfind from position 0 matches only at the start, so any detail after the known prefix is
    // allowed and kept in the held text.
    if (error.localizedDescription.rfind(plat::net::kMulticastDNSUnavailable, 0) != 0) {
        return false;
    }
    m_state.with([&](State& state) { state.multicastFailure = error.localizedDescription; });
    return true;
}

void DiscoveryNotices::scanEnded(bool foundNothing) {
    std::string multicast;
    m_state.with([&](State& state) {
        if (foundNothing && !state.multicastShown) {
            multicast = state.multicastFailure;
        }
        // Cleared whether or not it was taken, so a failure counts only for the scan that met it.
        state.multicastFailure.clear();
    });
    if (multicast.empty()) {
        return;
    }
    // After the setting alerts already on their way to the main queue.
    plat::DispatchQueue::main().async([multicast] {
        // Asked again here, because two empty scans may both have queued a block before either
        // ran. When a setting alert is up, multicastShown stays false and a later empty scan can
        // still tell.
        const bool show = shared().m_state.with([](State& state) {
            if (state.multicastShown || settingAlertUp(state)) {
                return false;
            }
            state.multicastShown = true;
            return true;
        });
        if (show) {
            showMulticastAlert(plat::localized("Error"), multicast);
        }
    });
}

void DiscoveryNotices::showMulticastAlert(const std::string& title, const std::string& message) {
    auto alert = plat::ui::AlertView::create(title, message, {}, plat::localized("OK"));
    // The swap happens under the guard, the dismissal after it, so no alert code runs while the
    // state is held.
    const auto older = shared().m_state.with([&](State& state) { return std::exchange(state.multicastAlert, alert); });
    // The newer state's words replace the older's.
    if (const auto shown = older.lock(); shown && shown->isVisible()) {
        shown->dismissWithClickedButtonIndex(0, false);
    }
    alert->show();
}

void DiscoveryNotices::multicastLost() {
    // exchange gives the old value, so only the report that turns false into true goes on.
    if (!m_state.with([](State& state) { return !std::exchange(state.multicastGone, true); })) {
        return;
    }
    plat::DispatchQueue::main().async([] {
        showMulticastAlert(plat::localized("Error"),
                           plat::localized("Multicast DNS has stopped: screen boxes and Cast devices cannot be found "
                                           "until it is back."));
    });
}

void DiscoveryNotices::multicastBack() {
    // Passes only after a loss was noted; a return without one shows nothing.
    if (!m_state.with([](State& state) { return std::exchange(state.multicastGone, false); })) {
        return;
    }
    // The receiver list keeps what it showed until it is pulled.
    plat::DispatchQueue::main().async([] {
        showMulticastAlert(plat::localized("Multicast DNS"),
                           plat::localized("Multicast DNS is back: pull the receiver list down to find screen boxes "
                                           "and Cast devices again."));
    });
}

std::string DiscoveryNotices::missingSettingMessage(const std::string& key, const std::string& file) {
    std::string text;
    if (key == "vendorString") {
        text = plat::localized("No Lumora receiver is looked for without the setting \"vendorString\".");
    } else if (key == "discoverySecret") {
        text = plat::localized("A receiver's answers are refused without the setting \"discoverySecret\".");
    } else {
        // For example, "cloudHost" gives: The setting "cloudHost" is missing.
        text = plat::localized("The setting \"") + key + plat::localized("\" is missing.");
    }
    return text + "\n" + plat::localized("Settings are read from ") + file + plat::localized(" (see README.md).");
}
