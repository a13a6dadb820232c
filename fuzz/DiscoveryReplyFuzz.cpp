// Discovery replies as the seekers read them: a remote host's answer and a projector's answer,
// each parsed, then judged by the family predicates the way the generic scanner does.

#include "app/receivers/ZKGenericDevice.h"
#include "app/receivers/ZKGenericDeviceScanner.h"
#include "app/receivers/ZKLumoRemoteSocketDataParser.h"
#include "app/receivers/ZKLumoWiFiSocketDataParser.h"
#include "app/receivers/ZKPredicate.h"
#include "app/receivers/ZKRemoteHost.h"

#include <cstddef>
#include <cstdint>

namespace {

// Copies the parsed reply into a fresh host and wraps that in a generic device, because the
// predicates evaluate a device and not a host.
void judgeRemoteHost(const ZKLumoRemoteSocketDataParser& reply) {
    auto host = ZKRemoteHost::create();
    host->setParameters(reply.parameters());
    host->setIpAddress(reply.host());
    host->setDeviceModel(reply.deviceModel());
    host->setVendor(reply.vendor());
    host->setHostName(reply.hostName());
    host->setSrcvers(reply.srcvers());
    auto device = ZKGenericDevice::create();
    device->setRemoteHost(host);
    // The predicates are built on the first call and reused by later inputs, so only the device
    // changes from one evaluation to the next.
    static const auto lumora = ZKGenericDeviceScanner::lumoraPredicate("lumora");
    static const auto pattern = ZKGenericDeviceScanner::lumoraPredicate("lu*");
    static const auto pro = ZKGenericDeviceScanner::lumoraProPredicate("lumora");
    static const auto debug = ZKGenericDeviceScanner::lumoraDebugPredicate();
    for (const auto* predicate : {&lumora, &pattern, &pro, &debug}) {
        (void)(*predicate)->evaluate(*device);
    }
    (void)host->family();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Both parsers get the same whole input, with no selector byte, so a single input is tried as
    // either kind of reply.
    const plat::Data bytes(data, data + size);
    auto remote = ZKLumoRemoteSocketDataParser::create(bytes, "192.168.203.1", 63630, nullptr);
    remote->start();
    // Only a reply the parser recognises as a discovery message goes on to the predicates; the
    // projector parser below runs in either case.
    if (remote->isDiscoveryMessage()) {
        judgeRemoteHost(*remote);
    }
    auto projector = ZKLumoWiFiSocketDataParser::create(bytes, "192.168.203.1", 2425, nullptr);
    projector->start();
    (void)projector->isFraud();
    return 0;
}
