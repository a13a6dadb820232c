#pragma once
// A whole dongle on one host, for tests: the discovery answers and control channel of a
// FakeDongle, the picture channel of a FakeProjector and a small web server whose
// "/cgi-bin/upload.cgi" records each POST (content type and body) and answers 200 with an HTML
// page, or the status the test sets. Other paths and methods get 404 and 405. A picture
// connection is counted only once the control frames the host had received before it are on
// record, so the two channels' records keep the order in which the bytes arrived.
//
// By default it takes the dongle's own ports (UDP 2425 and 63630, TCP 2425, 63630 and 80), which
// suits a host in a network namespace; on loopback give 0 for free ports.

#include "platform/foundation/Data.h"
#include "tests/support/peers/FakeDongle.h"
#include "tests/support/peers/FakeProjector.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace support {

class FakeDongleHost {
public:
    static constexpr uint16_t kProjectorPort = 2425;
    static constexpr uint16_t kRemotePort = 63630;
    static constexpr uint16_t kWebPort = 80;

    struct Options {
        FakeDongle::Options dongle = [] {
            FakeDongle::Options options;
            options.projectorPort = kProjectorPort;
            options.remotePort = kRemotePort;
            return options;
        }();
        FakeProjector::Options projector = [] {
            FakeProjector::Options options;
            options.port = kProjectorPort;
            options.bindAddress = "";
            return options;
        }();
        uint16_t webPort = kWebPort;  // 0: any free port
        std::string webBindAddress;   // "": every interface
    };

    struct Upload {
        std::string contentType;
        plat::Data body;
    };

    // Throws std::runtime_error when the web server cannot listen.
    explicit FakeDongleHost(Options options);
    // Free ports on loopback.
    static Options onLoopback();
    FakeDongleHost();
    ~FakeDongleHost();
    FakeDongleHost(const FakeDongleHost&) = delete;
    FakeDongleHost& operator=(const FakeDongleHost&) = delete;

    FakeDongle& dongle() { return m_dongle; }
    FakeProjector& projector() { return m_projector; }
    uint16_t webPort() const;

    std::vector<Upload> uploads() const;
    void setUploadStatus(int status);

    class Web;

private:
    FakeDongle m_dongle;
    FakeProjector m_projector;
    std::shared_ptr<Web> m_web;
};

}  // namespace support
