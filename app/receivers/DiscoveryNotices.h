#pragma once
// What a discovery could not do, told to the user at most once per run each: a setting it needs
// that is missing (an alert naming the setting and the settings file, as soon as it is missed),
// and multicast DNS missing on this machine (an alert at the end of a scan that found nothing, so
// it never lies over a list that has rows). A missing setting is the likelier reason for an empty
// scan: while its alert is up the multicast one waits for the next empty scan, and never covers
// it. Scanners note on any thread; the registry calls scanEnded when a scan's wait is over; the
// alerts go up on the main queue. Multicast DNS going away during a scan, and coming back, is told
// once each way however many scanners report it. One multicast DNS alert shows at a time: a newer
// one closes the older.

#include "platform/core/Guarded.h"
#include "platform/foundation/Error.h"

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace plat::ui {
class AlertView;
}

class DiscoveryNotices {
public:
    static DiscoveryNotices& shared();
    // A new run: nothing noted, nothing shown.
    static void resetForTesting();

    // `key` was needed and is not set: "vendorString" (no dongle is looked for) or
    // "discoverySecret" (a receiver's answers are refused).
    void noteMissingSetting(const std::string& key);
    // A feature the user asked for needs `key` (say "cloudHost"): the alert goes up every time.
    static void showMissingSetting(const std::string& key);
    // Takes a scanner's failure when it is the one of multicast DNS missing (true), held for
    // scanEnded; any other failure is the caller's to show.
    bool holdScanFailure(const plat::Error& error);
    void scanEnded(bool foundNothing);
    void multicastLost();
    void multicastBack();

    // The alert's text for the missing setting, naming `file`.
    static std::string missingSettingMessage(const std::string& key, const std::string& file);

private:
    struct State {
        std::set<std::string> named;   // settings already told of
        std::string multicastFailure;  // the held failure's text, "" when none
        bool multicastShown = false;
        bool multicastGone = false;                                     // told gone, not yet back
        std::vector<std::weak_ptr<plat::ui::AlertView>> settingAlerts;  // alive while shown
        std::weak_ptr<plat::ui::AlertView> multicastAlert;              // the last one shown
    };
    // Whether a setting alert is coming or shown; drops those gone.
    static bool settingAlertUp(State& state);
    // On the main queue.
    static void showMulticastAlert(const std::string& title, const std::string& message);
    plat::Guarded<State> m_state;
};
