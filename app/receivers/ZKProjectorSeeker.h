#pragma once
// Finds the picture side of dongles and projectors: while scanning it broadcasts a hello to the
// projector port every 0.5 s and reads answers that come from that port. Each address is
// reported once per scan, as a ZKProjectorDevice, to the scanner delegate on a global queue; a
// projector that stops answering is never reported as gone. When the socket has been closed, the
// next startScan opens a new one.

#include "app/receivers/ZKSeekerSupport.h"
#include "app/receivers/ZKUdpSeeker.h"

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class ZKProjectorDevice;

inline const std::string kZKProjectorSeekerErrorDomain = "com.zorkon.ZKProjectorSeekerErrorDomain";
inline const std::string kZKProjectorSeekerUDPPort = "kZKProjectorSeekerUDPPort";

class ZKProjectorSeeker : public ZKUdpSeeker {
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

    std::optional<std::string> identifier() const override { return "ZKProjectorSeeker"; }
    // Makes a new socket, closing the old one.
    void setupUDPSocket() { openSocket(true); }
    bool hasSocket() const { return hasOpenSocket(); }

    void didFinishParsing(const plat::Value& object, const std::shared_ptr<ZKSocketDataParser>& parser) override;

private:
    ZKProjectorSeeker(double scanDuration, std::weak_ptr<ZKPrototypeDeviceScannerDelegate> delegate, uint16_t port);
    plat::Data probe() const override { return plat::Data(kProbe.begin(), kProbe.end()); }
    std::shared_ptr<ZKSocketDataParser> parserFor(const plat::Data& data, const std::string& host,
                                                  uint16_t port) override;
    void forgetFound() override { m_workingDict.clear(); }

    ZKSeekerSupport::FoundTable<ZKProjectorDevice> m_workingDict;
};
