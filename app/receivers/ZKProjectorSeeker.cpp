/*
 * Turns projector answers into device records and reports each new address. parserFor() wraps a
 * datagram in a parser with this seeker as its delegate, and didFinishParsing() gets that parser
 * back, filters it and copies its fields into a ZKProjectorDevice. The table m_workingDict
 * remembers the addresses already reported, until forgetFound() empties it. Probing, timing and
 * the socket itself lie with the ZKUdpSeeker base.
 */
#include "app/receivers/ZKProjectorSeeker.h"

#include "app/receivers/ZKLumoWiFiSocketDataParser.h"
#include "app/receivers/ZKProjectorDevice.h"

std::shared_ptr<ZKProjectorSeeker> ZKProjectorSeeker::create(std::weak_ptr<ZKPrototypeDeviceScannerDelegate> delegate,
                                                             uint16_t port) {
    return create(kDefaultDuration, std::move(delegate), port);
}

std::shared_ptr<ZKProjectorSeeker> ZKProjectorSeeker::create(double scanDuration,
                                                             std::weak_ptr<ZKPrototypeDeviceScannerDelegate> delegate,
                                                             uint16_t port) {
    // The constructor is private, so std::make_shared could not call it.
    std::shared_ptr<ZKProjectorSeeker> seeker(new ZKProjectorSeeker(scanDuration, std::move(delegate), port));
    // Opened only once a shared_ptr owns the seeker: parserFor() calls shared_from_this(), which
    // throws without an owner.
    seeker->setupUDPSocket();
    return seeker;
}

ZKProjectorSeeker::ZKProjectorSeeker(double scanDuration, std::weak_ptr<ZKPrototypeDeviceScannerDelegate> delegate,
                                     uint16_t port)
    : ZKUdpSeeker(scanDuration, std::move(delegate),
                  Config{"ZKProjectorSeeker", 0, port, kSendTimeout, kZKProjectorSeekerErrorDomain,
                         kZKProjectorSeekerUDPPort, port}) {}

std::shared_ptr<ZKSocketDataParser> ZKProjectorSeeker::parserFor(const plat::Data& data, const std::string& host,
                                                                 uint16_t port) {
    return ZKLumoWiFiSocketDataParser::create(data, host, port, shared_from_this());
}

void ZKProjectorSeeker::didFinishParsing(const plat::Value&, const std::shared_ptr<ZKSocketDataParser>& parser) {
    const auto answer = std::dynamic_pointer_cast<ZKLumoWiFiSocketDataParser>(parser);
    // The null test must come first, since the cast gives null for another parser kind. The host
    // is required because it is dereferenced below as the table key.
    if (!answer || answer->IPMSG_COMMAND() != ZKLumoWiFiSocketDataParser::kAnswerCommand || answer->isFraud() ||
        !answer->host()) {
        return;
    }
    auto device = ZKProjectorDevice::create();
    device->setIpAddress(answer->host());
    device->setProtocolVersion(answer->protocolVersion());
    device->setUserName(answer->userName());
    device->setHostName(answer->hostName());
    device->setDeviceModel(answer->deviceModel());
    device->setPasscode(answer->passcode());
    device->setPixViewerEnabled(answer->isPixViewerEnabled());
    device->setLiveCamEnabled(answer->isLiveCamEnabled());
    device->setStreamingMediaEnabled(answer->isStreamingMediaEnabled());
    device->setStreamingDocEnabled(answer->isStreamingDocEnabled());
    device->setSplitScreenEnabled(answer->isSplitScreenEnabled());
    device->setDropboxEnabled(answer->isDropboxEnabled());
    device->setWebEnabled(answer->isWebEnabled());
    device->setHTTPStreamingEnabled(answer->isHTTPStreamingEnabled());
    device->setDiscovery(answer->discovery());
    device->setVendor(answer->vendor());
    device->setStreamingMediaAudioEnable(answer->isStreamingMediaAudioEnabled());
    device->setMd5(answer->md5());
    // The device is fully filled before it goes into the table. If one projector answers three
    // probes in a scan, the first record is stored and reported and the other two are dropped,
    // even if their fields differ.
    if (m_workingDict.insertIfNew(*answer->host(), device)) {
        reportDiscovered(device);
    }
}
