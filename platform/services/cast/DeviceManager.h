#pragma once
// One connection to one Cast device: connect and disconnect, launch, join, leave and stop a
// receiver application by id, the device volume, and the channels that talk to the connected
// application. A ping goes out every kHeartbeatInterval seconds of plat::Clock; a ping still
// unanswered at the next one ends the connection through the usual disconnect report. A ping that
// went out late (the main queue was busy) less than half an interval before that tick is judged
// at the tick after. A launch the device has not answered after kLaunchTimeout seconds fails as
// one it refused; the connection stays.
//
// Used on the main queue; every report reaches the delegate there, after the call that caused it
// has returned.

#include "platform/foundation/Error.h"
#include "platform/services/cast/ApplicationMetadata.h"
#include "platform/services/cast/CastChannel.h"
#include "platform/services/cast/CastError.h"
#include "platform/services/cast/CastSocket.h"
#include "platform/services/cast/Device.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace plat {
class DispatchTimer;
}

namespace plat::cast {

class DeviceManager;

class DeviceManagerDelegate {
public:
    virtual ~DeviceManagerDelegate() = default;
    virtual void deviceManagerDidConnect(DeviceManager& /*manager*/) {}
    virtual void deviceManagerDidFailToConnect(DeviceManager& /*manager*/, const Error& /*error*/) {}
    virtual void deviceManagerDidConnectToCastApplication(DeviceManager& /*manager*/,
                                                          const ApplicationMetadata& /*metadata*/,
                                                          const std::string& /*sessionID*/,
                                                          bool /*launchedApplication*/) {}
    virtual void deviceManagerDidFailToConnectToApplication(DeviceManager& /*manager*/, const Error& /*error*/) {}
    virtual void deviceManagerDidDisconnectFromApplication(DeviceManager& /*manager*/,
                                                           const std::optional<Error>& /*error*/) {}
    virtual void deviceManagerDidDisconnect(DeviceManager& /*manager*/, const std::optional<Error>& /*error*/) {}
    virtual void deviceManagerDidReceiveStatusForApplication(DeviceManager& /*manager*/,
                                                             const std::optional<ApplicationMetadata>& /*metadata*/) {}
    virtual void deviceManagerVolumeDidChange(DeviceManager& /*manager*/, float /*level*/, bool /*muted*/) {}
};

class DeviceManager : public CastSocketDelegate, public std::enable_shared_from_this<DeviceManager> {
public:
    static constexpr double kConnectTimeout = 10.0;
    static constexpr double kHeartbeatInterval = 5.0;
    static constexpr double kLaunchTimeout = 15.0;

    static std::shared_ptr<DeviceManager> create(Device device, std::string clientPackageName);
    ~DeviceManager() override;

    void setDelegate(std::weak_ptr<DeviceManagerDelegate> delegate) { m_delegate = std::move(delegate); }
    const Device& device() const { return m_device; }

    void connect();
    void disconnect();
    bool isConnected() const { return m_connected; }
    bool isConnectedToApp() const { return m_application.has_value(); }
    // The application connected to.
    const std::optional<ApplicationMetadata>& applicationMetadata() const { return m_application; }
    // A ping went out and its answer has not come back yet.
    bool isAwaitingHeartbeat() const { return m_pingSentAt.has_value(); }
    float deviceVolume() const { return m_volume; }
    bool deviceMuted() const { return m_muted; }

    // False when not connected to the device. Launching an application that already runs, without
    // `relaunchIfRunning`, joins it. A launch completes with its own answer, or with a status that
    // shows a session of the application other than the one running before it: never with a
    // status sent before the device took it.
    bool launchApplication(const std::string& applicationID, bool relaunchIfRunning = false);
    bool joinApplication(const std::string& applicationID);
    // Closes this sender's connection to the application, which goes on running.
    bool leaveApplication();
    bool stopApplication();
    bool setVolume(float level);

    void addChannel(std::shared_ptr<CastChannel> channel);
    void removeChannel(const std::shared_ptr<CastChannel>& channel);

    void castSocketDidConnect(CastSocket& socket) override;
    void castSocketDidReceive(CastSocket& socket, const CastMessage& message) override;
    void castSocketDidDisconnect(CastSocket& socket, const std::optional<Error>& error) override;

private:
    DeviceManager(Device device, std::string clientPackageName);

    template <class Call>
    void report(Call call);
    Value connectMessage() const;
    // Sends a channel's texts to the application at `transportID` while this manager lives.
    CastChannel::Sender senderTo(const std::string& transportID);
    void send(const std::string& destination, const std::string& nameSpace, const Value& payload);
    void sendRaw(const std::string& destination, const std::string& nameSpace, const std::string& text);
    void heartbeat();
    void receiverStatus(const Value& reply);
    void receiverError(const Value& reply);
    void failPending(long requestID, CastErrorCode code, const std::string& reason);
    void connectToApplication(const ApplicationMetadata& application, bool launched);
    void applicationEnded(const std::optional<Error>& error);
    void end(const std::optional<Error>& error);

    struct Pending {
        std::string applicationID;
        long requestID = 0;
        bool join = false;
        // For a launch: whether the device's state before it is known, and the session of the
        // application it found running then, which the launch replaces.
        bool knownBefore = false;
        std::optional<std::string> sessionBefore;
    };
    // Whether the receiver status `reply` (with `running`) completes the pending launch or join.
    bool completesPending(long requestID, const std::optional<ApplicationMetadata>& running);

    Device m_device;
    std::string m_clientPackageName;
    std::weak_ptr<DeviceManagerDelegate> m_delegate;
    std::shared_ptr<CastSocket> m_socket;
    std::unique_ptr<DispatchTimer> m_heartbeat;
    bool m_connected = false;
    std::optional<double> m_pingSentAt;            // Clock time of the ping not answered yet
    std::optional<ApplicationMetadata> m_running;  // from the last receiver status
    std::optional<ApplicationMetadata> m_application;
    std::optional<Pending> m_pending;
    bool m_stopRequested = false;
    bool m_haveStatus = false;  // a receiver status came since the connection
    float m_volume = 1.0f;
    bool m_muted = false;
    bool m_haveVolume = false;
    long m_nextRequestID = 1;
    std::vector<std::shared_ptr<CastChannel>> m_channels;
};

}  // namespace plat::cast
