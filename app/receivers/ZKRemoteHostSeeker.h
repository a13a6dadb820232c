#pragma once
// Finds the control side of dongles. It owns the handset's remote-host port: while scanning it
// broadcasts the echo probe every 0.5 s and reads datagrams that come from the receivers' port.
// Each answering address is reported once per scan, as a ZKRemoteHost, to the scanner delegate
// on a global queue; none is ever reported as gone. stopScan keeps the socket open; close() and
// the app going to the background close it, and the next startScan opens it again.
//
// Remote hosts with listeners register here; a "CUSTOMER:" datagram goes to the first registered
// host that takes UDP messages and has the sender's address. Registered hosts are kept alive. The
// listeners belong to their own serial queue: changes are posted, a message is handed over after it.

#include "app/receivers/ZKSeekerSupport.h"
#include "app/receivers/ZKUdpSeeker.h"
#include "platform/core/SerialOwner.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class ZKRemoteHost;

inline const std::string kZKRemoteSeekerErrorDomain = "com.zorkon.ZKRemoteSeekerErrorDomain";
inline const std::string kZKRemoteHostSeekerUDPPort = "kZKRemoteHostSeekerUDPPort";

class ZKRemoteHostSeeker : public ZKUdpSeeker {
public:
    static constexpr uint16_t kDefaultPort = 63630;
    static constexpr double kDefaultDuration = 2.0;

    // The process's seeker, made on first use without a delegate.
    static std::shared_ptr<ZKRemoteHostSeeker> defaultSeeker();
    // Closes the process's seeker and restores the default ports.
    static void resetForTesting();
    // The ports the process's seeker is made with (tests: before its first use).
    static void setDefaultSeekerPorts(uint16_t localPort, uint16_t remotePort);

    // Binds `localPort` (0: any free port), probes and reads `remotePort`.
    static std::shared_ptr<ZKRemoteHostSeeker> create(std::weak_ptr<ZKPrototypeDeviceScannerDelegate> delegate,
                                                      uint16_t localPort = kDefaultPort,
                                                      uint16_t remotePort = kDefaultPort);
    static std::shared_ptr<ZKRemoteHostSeeker> create(double scanDuration,
                                                      std::weak_ptr<ZKPrototypeDeviceScannerDelegate> delegate,
                                                      uint16_t localPort = kDefaultPort,
                                                      uint16_t remotePort = kDefaultPort);
    ~ZKRemoteHostSeeker() override;

    std::optional<std::string> identifier() const override { return "ZKRemoteHostSeeker"; }
    // Makes and binds the socket when there is none.
    void setupUDPSocket() { openSocket(false); }
    bool isClosed() const { return !hasOpenSocket(); }

    void addRemoteMessageListener(const std::shared_ptr<ZKRemoteHost>& host);
    void removeRemoteMessageListener(const std::shared_ptr<ZKRemoteHost>& host);
    void dispatchCustomerMessage(const std::string& message, const std::string& from);

    void didFinishParsing(const plat::Value& object, const std::shared_ptr<ZKSocketDataParser>& parser) override;

private:
    ZKRemoteHostSeeker(double scanDuration, std::weak_ptr<ZKPrototypeDeviceScannerDelegate> delegate,
                       uint16_t localPort, uint16_t remotePort);
    void init();
    plat::Data probe() const override;
    std::shared_ptr<ZKSocketDataParser> parserFor(const plat::Data& data, const std::string& host,
                                                  uint16_t port) override;
    void forgetFound() override { m_workingDict.clear(); }
    std::weak_ptr<ZKRemoteHostSeeker> weakSelf();

    ZKSeekerSupport::FoundTable<ZKRemoteHost> m_workingDict;
    const plat::SerialOwner m_listenersOwner{"lumora.remote.listeners"};  // owns m_listeners
    std::vector<std::shared_ptr<ZKRemoteHost>> m_listeners;
};
