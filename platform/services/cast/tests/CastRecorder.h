/*
 * Turns the callbacks of the device manager, the media and text channels and the scanner into
 * strings that tests wait for or count. Every override ends in log(), and failures pass through
 * failed(), which stores the error first. Tests compare whole strings, such as "launched "
 * followed by the application's ID, so changing a word here breaks the waits that expect it.
 */
#pragma once
// Logs what the Cast sender reports, as short texts in arrival order, and whether any report came
// off the main thread.

#include "platform/core/DispatchQueue.h"
#include "platform/core/ManualClock.h"
#include "platform/services/cast/DeviceManager.h"
#include "platform/services/cast/DeviceScanner.h"
#include "platform/services/cast/MediaControlChannel.h"
#include "platform/services/cast/TextChannel.h"

#include <algorithm>
#include <string>
#include <vector>

namespace casttest {

class CastRecorder : public plat::cast::DeviceManagerDelegate,
                     public plat::cast::MediaControlChannelDelegate,
                     public plat::cast::TextChannelDelegate,
                     public plat::cast::DeviceScannerListener {
public:
    // Nothing here clears the list, so has() and count() cover the recorder's whole life.
    std::vector<std::string> events;
    std::vector<plat::Error> errors;
    std::vector<plat::cast::Device> online;
    // From the latest launch or join; it keeps its value after the application disconnects.
    std::string sessionID;
    bool offMain = false;

    bool has(const std::string& event) const { return std::find(events.begin(), events.end(), event) != events.end(); }
    // Returns at once if the event was logged earlier, so it can't tell a repeat from the first
    // occurrence; use count() for that.
    bool waitFor(const std::string& event) {
        return plat::testing::waitUntil([&] { return has(event); });
    }
    long count(const std::string& event) const { return std::count(events.begin(), events.end(), event); }
    // Every event so far, then each error's domain and code (codes alone are ambiguous across
    // domains), for a failure message.
    std::string history() const {
        // Gives, for example, "connected | volume 100", followed by the errors in the order they
        // came.
        std::string all;
        for (const auto& event : events) {
            all += (all.empty() ? "" : " | ") + event;
        }
        for (const auto& error : errors) {
            all += " | " + error.domain + " " + std::to_string(error.code) + ": " + error.localizedDescription;
        }
        return all;
    }

    void deviceManagerDidConnect(plat::cast::DeviceManager&) override { log("connected"); }
    void deviceManagerDidFailToConnect(plat::cast::DeviceManager&, const plat::Error& error) override {
        failed("failed to connect", error);
    }
    void deviceManagerDidConnectToCastApplication(plat::cast::DeviceManager&,
                                                  const plat::cast::ApplicationMetadata& app,
                                                  const std::string& session, bool launched) override {
        // Stored before the event is logged, so a test that has seen the event can read the
        // matching session.
        sessionID = session;
        log(std::string(launched ? "launched " : "joined ") + app.applicationID);
    }
    void deviceManagerDidFailToConnectToApplication(plat::cast::DeviceManager&, const plat::Error& error) override {
        failed("failed to connect to application", error);
    }
    void deviceManagerDidDisconnectFromApplication(plat::cast::DeviceManager&,
                                                   const std::optional<plat::Error>& error) override {
        // An end without an error is logged bare, one with an error has a space and the code after
        // it. Since has() compares whole strings, a wait for one form is not met by the other.
        error ? failed("application disconnected", *error) : log("application disconnected");
    }
    void deviceManagerDidDisconnect(plat::cast::DeviceManager&, const std::optional<plat::Error>& error) override {
        error ? failed("disconnected", *error) : log("disconnected");
    }
    void deviceManagerVolumeDidChange(plat::cast::DeviceManager&, float level, bool) override {
        // int() cuts off, so 0.5 is added to round to the nearest percent: 0.999 gives 99.9 + 0.5
        // and is logged as 100. The mute flag is not logged.
        log("volume " + std::to_string(int(level * 100 + 0.5)));
    }

    void mediaControlChannelDidCompleteLoad(plat::cast::MediaControlChannel&, int64_t session) override {
        log("loaded " + std::to_string(session));
    }
    void mediaControlChannelDidFailToLoad(plat::cast::MediaControlChannel&, const plat::Error& error) override {
        failed("load failed", error);
    }
    void mediaControlChannelDidUpdateStatus(plat::cast::MediaControlChannel&) override { log("media status"); }

    void textChannelDidReceiveMessage(plat::cast::TextChannel&, const std::string& message) override {
        log("text " + message);
    }

    void deviceDidComeOnline(const plat::cast::Device& device) override {
        online.push_back(device);
        log("online " + device.friendlyName);
    }
    void deviceDidGoOffline(const plat::cast::Device& device) override { log("offline " + device.friendlyName); }

private:
    // The code becomes part of the event text, so a test can wait for one particular failure.
    void failed(const std::string& what, const plat::Error& error) {
        errors.push_back(error);
        log(what + " " + std::to_string(error.code));
    }
    void log(const std::string& event) {
        // Once true it stays true, so a single check at the end of a test covers all reports
        // before it.
        offMain = offMain || plat::DispatchQueue::currentLabel() != "main";
        events.push_back(event);
    }
};

}  // namespace casttest
