#pragma once
// Finds the picture side of dongles and projectors: while scanning it broadcasts a hello to the
// projector port every 0.5 s and reads answers that come from that port. Each address is
// reported once per scan, as a ZKProjectorDevice, to the scanner delegate on a global queue; a
// projector that stops answering is never reported as gone. When the socket has been closed, the
// next startScan opens a new one.

#include "app/receivers/ZKPrototypeDeviceScanner.h"
#include "app/receivers/ZKSeekerSupport.h"
#include "app/receivers/ZKSocketDataParserDelegate.h"
#include "platform/core/DispatchTimer.h"
#include "platform/core/OperationQueue.h"
#include "platform/net/UdpSocket.h"

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class ZKProjectorDevice;

inline const std::string kZKProjectorSeekerErrorDomain = "com.zorkon.ZKProjectorSeekerErrorDomain";
inline const std::string kZKProjectorSeekerUDPPort = "kZKProjectorSeekerUDPPort";

class ZKProjectorSeeker : public ZKPrototypeDeviceScanner,
                          public ZKSocketDataParserDelegate,
                          public plat::net::UdpSocketDelegate,
                          public std::enable_shared_from_this<ZKProjectorSeeker> {
public:
    static constexpr uint16_t kDefaultPort = 2425;
    static constexpr double kDefaultDuration = 2.0;
    static constexpr double kSendTimeout = 10.0;
    static inline const std::string kProbe = "2:1:Vrel:Vrel:1:hello";

    static std::shared_ptr<ZKProjectorSeeker> create(std::weak_ptr<ZKPrototypeDeviceScannerDelegate> delegate,
                                                     uint16_t port = kDefaultPort);
    static std::shared_ptr<ZKProjectorSeeker> create(double scanDuration,
                                                     std::weak_ptr<ZKPrototypeDeviceScannerDelegate> delegate,
                                                     uint16_t port = kDefaultPort);
    ~ZKProjectorSeeker() override;

    std::optional<std::string> identifier() const override { return "ZKProjectorSeeker"; }
    void startScan() override;
    void stopScan() override;
    void close();
    // Makes a new socket, closing the old one.
    void setupUDPSocket();
    void sendSearchCommand(const plat::Data& bytes, const std::vector<std::string>& addresses);

    // Where probes go; the broadcast address of every interface unless set.
    void setProbeTargets(std::optional<std::vector<std::string>> targets);
    bool hasSocket() const;
    // The bound port while there is a socket, else 0.
    uint16_t localPort() const;

    void didFinishParsing(const plat::Value& object, const std::shared_ptr<ZKSocketDataParser>& parser) override;
    void parseErrorOccurred(const plat::Error&, const std::shared_ptr<ZKSocketDataParser>&) override {}

    void udpSocketDidReceive(plat::net::UdpSocket& socket, const plat::Data& data, const std::string& host,
                             uint16_t port) override;
    void udpSocketDidClose(plat::net::UdpSocket& socket, const std::optional<plat::Error>& error) override;

private:
    ZKProjectorSeeker(double scanDuration, std::weak_ptr<ZKPrototypeDeviceScannerDelegate> delegate, uint16_t port);
    void probe();

    uint16_t m_port;
    plat::DispatchQueue m_serialQueue{plat::DispatchQueue::serial("ZKProjectorSeeker")};
    mutable std::recursive_mutex m_lock;  // guards the timer, the socket and the targets
    std::unique_ptr<plat::DispatchTimer> m_timerSource;
    std::shared_ptr<plat::net::UdpSocket> m_udpSocket;
    std::optional<std::vector<std::string>> m_probeTargets;
    ZKSeekerSupport::FoundTable<ZKProjectorDevice> m_workingDict;
    plat::OperationQueue m_operationQueue;
};
