#pragma once
// The scanning half both UDP seekers share: one broadcast socket read on a serial queue, a probe
// sent to every target every 0.5 s while scanning, and the answers from the receivers' port
// handed to a one-wide parsing queue. A subclass gives the probe, the parser of an answer, and
// what it makes of a parsed answer.
//
// The timer, the socket and the targets belong to the seeker's serial queue. Start, stop and close
// wait for their block (a timer or a socket taken out is let go after it); the targets are posted.

#include "app/receivers/ZKPrototypeDeviceScanner.h"
#include "app/receivers/ZKSeekerSupport.h"
#include "app/receivers/ZKSocketDataParser.h"
#include "app/receivers/ZKSocketDataParserDelegate.h"
#include "platform/core/DispatchTimer.h"
#include "platform/core/OperationQueue.h"
#include "platform/core/SerialOwner.h"
#include "platform/net/UdpSocket.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class ZKUdpSeeker : public ZKPrototypeDeviceScanner,
                    public ZKSocketDataParserDelegate,
                    public plat::net::UdpSocketDelegate,
                    public std::enable_shared_from_this<ZKUdpSeeker> {
public:
    struct Config {
        std::string queueLabel;
        uint16_t localPort = 0;   // 0: any free port
        uint16_t remotePort = 0;  // where probes go and answers come from
        double sendTimeout = plat::net::UdpSocket::kNoTimeout;
        // What a bind failure reports.
        std::string errorDomain;
        std::string portKey;
        uint16_t reportedPort = 0;
    };

    ~ZKUdpSeeker() override;

    // Opens the socket when there is none, starts probing.
    void startScan() override;
    // Stops probing; the socket stays open.
    void stopScan() override;
    void close();
    // The bound port while open, else 0.
    uint16_t localPort() const;
    void sendSearchCommand(const plat::Data& bytes, const std::vector<std::string>& addresses);
    // Where probes go; the broadcast address of every interface unless set.
    void setProbeTargets(std::optional<std::vector<std::string>> targets);

    void parseErrorOccurred(const plat::Error&, const std::shared_ptr<ZKSocketDataParser>&) override {}
    void udpSocketDidReceive(plat::net::UdpSocket& socket, const plat::Data& data, const std::string& host,
                             uint16_t port) override;
    void udpSocketDidClose(plat::net::UdpSocket& socket, const std::optional<plat::Error>& error) override;

protected:
    ZKUdpSeeker(double scanDuration, std::weak_ptr<ZKPrototypeDeviceScannerDelegate> delegate, Config config);

    // Opens a socket; with `replace` an open one is closed first, else it is kept.
    void openSocket(bool replace);
    // On the queue: opens a socket; gives the one it replaced, to close after the block.
    std::shared_ptr<plat::net::UdpSocket> openSocketOnQueue(bool replace);
    bool hasOpenSocket() const;
    uint16_t remotePort() const { return m_config.remotePort; }

    virtual plat::Data probe() const = 0;
    virtual std::shared_ptr<ZKSocketDataParser> parserFor(const plat::Data& data, const std::string& host,
                                                          uint16_t port) = 0;
    // A new scan forgets what the last one reported.
    virtual void forgetFound() = 0;

private:
    void sendProbe();

    Config m_config;
    plat::DispatchQueue m_serialQueue;
    const plat::SerialOwner m_owner{"lumora.udp.seeker"};  // owns the three below
    std::unique_ptr<plat::DispatchTimer> m_timerSource;
    std::shared_ptr<plat::net::UdpSocket> m_udpSocket;
    std::optional<std::vector<std::string>> m_probeTargets;
    plat::OperationQueue m_operationQueue;
};
