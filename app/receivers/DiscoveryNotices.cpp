#include "app/receivers/DiscoveryNotices.h"

#include "app/receivers/Zorkon.h"
#include "platform/foundation/Localized.h"
#include "platform/foundation/Settings.h"
#include "platform/net/NetServiceError.h"

#include <utility>

DiscoveryNotices& DiscoveryNotices::shared() {
    static DiscoveryNotices notices;
    return notices;
}

void DiscoveryNotices::resetForTesting() {
    shared().m_state.set(State{});
}

void DiscoveryNotices::noteMissingSetting(const std::string& key) {
    if (m_state.with([&](State& state) { return state.named.insert(key).second; })) {
        showMissingSetting(key);
    }
}

void DiscoveryNotices::showMissingSetting(const std::string& key) {
    Zorkon::showSimpleAlertMessageWithTitle(plat::localized("Setting missing"),
                                            missingSettingMessage(key, plat::Settings::defaultFile().string()));
}

bool DiscoveryNotices::holdScanFailure(const plat::Error& error) {
    if (error.localizedDescription.rfind(plat::net::kMulticastDNSUnavailable, 0) != 0) {
        return false;
    }
    m_state.with([&](State& state) { state.multicastFailure = error.localizedDescription; });
    return true;
}

void DiscoveryNotices::scanEnded(bool foundNothing) {
    std::string multicast;
    m_state.with([&](State& state) {
        if (!state.multicastFailure.empty() && foundNothing && !state.multicastShown) {
            multicast = state.multicastFailure;
            state.multicastShown = true;
        }
        state.multicastFailure.clear();
    });
    if (!multicast.empty()) {
        Zorkon::showSimpleAlertMessageWithTitle(plat::localized("Error"), multicast);
    }
}

std::string DiscoveryNotices::missingSettingMessage(const std::string& key, const std::string& file) {
    std::string text;
    if (key == "vendorString") {
        text = plat::localized("No Lumora receiver is looked for without the setting \"vendorString\".");
    } else if (key == "discoverySecret") {
        text = plat::localized("A receiver's answers are refused without the setting \"discoverySecret\".");
    } else {
        text = plat::localized("The setting \"") + key + plat::localized("\" is missing.");
    }
    return text + "\n" + plat::localized("Settings are read from ") + file + plat::localized(" (see README.md).");
}
