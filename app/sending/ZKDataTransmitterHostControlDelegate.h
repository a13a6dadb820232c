#pragma once
// How a transmitter reports host control (one phone, the host, approves the casting requests of
// the others, the guests) to the main screen. Each event has a form that passes the transmitter
// and an older form without it; a delegate answers respondsTo...() for the forms it implements.
// Transmitters tell an event through callHostControlDelegate(): the form with the transmitter when
// implemented, else the older one when implemented, else nothing.

#include "app/sending/ZKDataTransmitterBlocks.h"

#include <memory>
#include <optional>
#include <string>
#include <type_traits>

class ZKDataTransmitter;

class ZKDataTransmitterHostControlDelegate {
public:
    using Transmitter = std::shared_ptr<ZKDataTransmitter>;

    virtual ~ZKDataTransmitterHostControlDelegate() = default;

    // A role was assigned; it is in the transmitter's role().
    virtual void transmitterHostControlRoleDidChange(const Transmitter& /*transmitter*/) {}
    virtual bool respondsToTransmitterHostControlRoleDidChange() const { return false; }
    virtual void hostControlRoleAssigned(const std::string& /*role*/) {}
    virtual bool respondsToHostControlRoleAssigned() const { return false; }

    // A guest's display start is about to ask the host.
    virtual void transmitterHostControlWaitForResponse(const Transmitter& /*transmitter*/) {}
    virtual bool respondsToTransmitterHostControlWaitForResponse() const { return false; }
    virtual void hostControlWaitForResponse() {}
    virtual bool respondsToHostControlWaitForResponse() const { return false; }

    virtual void transmitterHostControlHostDidAcceptRequest(const Transmitter& /*transmitter*/) {}
    virtual bool respondsToTransmitterHostControlHostDidAcceptRequest() const { return false; }
    virtual void hostControlHostDidAcceptRequest() {}
    virtual bool respondsToHostControlHostDidAcceptRequest() const { return false; }

    virtual void transmitterHostControlDenyFromHost(const Transmitter& /*transmitter*/) {}
    virtual bool respondsToTransmitterHostControlDenyFromHost() const { return false; }
    virtual void hostControlDenyFromHost() {}
    virtual bool respondsToHostControlDenyFromHost() const { return false; }

    // A guest asks to cast. The delegate calls the completion once; it answers true when that
    // happens later, false when it has already happened.
    virtual bool transmitterHostControlDidReceiveAskRequestStream(const Transmitter& /*transmitter*/,
                                                                  const std::string& /*guest*/,
                                                                  const std::string& /*name*/,
                                                                  ZKHostControlCompletionBlock /*completion*/) {
        return false;
    }
    virtual bool respondsToTransmitterHostControlDidReceiveAskRequestStream() const { return false; }
    virtual bool hostControlDidReceiveAskRequestStreamFromClient(const std::string& /*ipAddress*/,
                                                                 const std::string& /*name*/,
                                                                 ZKHostControlCompletionBlock /*completion*/) {
        return false;
    }
    virtual bool respondsToHostControlDidReceiveAskRequestStreamFromClient() const { return false; }

    virtual void transmitterHostControlDidReceiveCancelRequestStream(const Transmitter& /*transmitter*/,
                                                                     const std::string& /*guest*/) {}
    virtual bool respondsToTransmitterHostControlDidReceiveCancelRequestStream() const { return false; }
    virtual void hostControlDidReceiveCancelRequestStreamFromClient(const std::string& /*ipAddress*/) {}
    virtual bool respondsToHostControlDidReceiveCancelRequestStreamFromClient() const { return false; }

    virtual void transmitterHostControlDidAskedToDisconnect(const Transmitter& /*transmitter*/) {}
    virtual bool respondsToTransmitterHostControlDidAskedToDisconnect() const { return false; }
    virtual void hostControlDidReceiveAskToDisconnect() {}
    virtual bool respondsToHostControlDidReceiveAskToDisconnect() const { return false; }
};

// Runs `required` when the delegate implements the form with the transmitter, else `older` when it
// implements the older form. Both take the delegate. For an event with an answer, gives the
// called form's answer (nothing when neither ran); otherwise whether one ran.
template <typename Required, typename Older>
auto callHostControlDelegate(const std::shared_ptr<ZKDataTransmitterHostControlDelegate>& delegate,
                             bool (ZKDataTransmitterHostControlDelegate::*respondsToRequired)() const,
                             Required&& required, bool (ZKDataTransmitterHostControlDelegate::*respondsToOlder)() const,
                             Older&& older) {
    using Result = std::invoke_result_t<Required, ZKDataTransmitterHostControlDelegate&>;
    using Answer = std::conditional_t<std::is_void_v<Result>, bool, std::optional<Result>>;
    if (delegate && ((*delegate).*respondsToRequired)()) {
        if constexpr (std::is_void_v<Result>) {
            required(*delegate);
            return Answer(true);
        } else {
            return Answer(required(*delegate));
        }
    }
    if (delegate && ((*delegate).*respondsToOlder)()) {
        if constexpr (std::is_void_v<Result>) {
            older(*delegate);
            return Answer(true);
        } else {
            return Answer(older(*delegate));
        }
    }
    return Answer();
}
