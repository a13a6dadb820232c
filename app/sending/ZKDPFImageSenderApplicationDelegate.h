#pragma once
// What the owner of a projector sender hears about its connection: whether it came up, the
// receiver's answers to split requests, its notifications and the end of the connection. Every
// call arrives asynchronously on the main queue, and only when the matching respondsTo…() says
// the delegate implements it.

#include "app/sending/ZKPicoRequest.h"
#include "platform/foundation/Error.h"

#include <memory>
#include <optional>

class ZKDPFImageSender;

class ZKDPFImageSenderApplicationDelegate {
public:
    virtual ~ZKDPFImageSenderApplicationDelegate() = default;

    // YES once the connection is up; NO when it was refused.
    virtual void projectConnectStatus(bool /*status*/, const std::shared_ptr<ZKDPFImageSender>& /*object*/) {}
    virtual bool respondsToProjectConnectStatus() const { return false; }

    // The receiver answered a split request: YES accepted, NO refused.
    virtual void projectorRequest(const ZKPicoRequest& /*request*/, bool /*status*/,
                                  const std::shared_ptr<ZKDPFImageSender>& /*fromObject*/) {}
    virtual bool respondsToProjectorRequest() const { return false; }

    virtual void projectorDidNotifyToStart(const std::shared_ptr<ZKDPFImageSender>& /*sender*/) {}
    virtual bool respondsToProjectorDidNotifyToStart() const { return false; }

    virtual void projectorDidNotifyToStop(const std::shared_ptr<ZKDPFImageSender>& /*sender*/) {}
    virtual bool respondsToProjectorDidNotifyToStop() const { return false; }

    virtual void projectorDidNotifyToDisconnect(const std::shared_ptr<ZKDPFImageSender>& /*sender*/) {}
    virtual bool respondsToProjectorDidNotifyToDisconnect() const { return false; }

    // The connection has ended; no error for a local disconnect.
    virtual void projectorDidDisconnect(const std::shared_ptr<ZKDPFImageSender>& /*sender*/,
                                        const std::optional<plat::Error>& /*error*/) {}
    virtual bool respondsToProjectorDidDisconnect() const { return false; }
};
