#pragma once
// What the owner of a projector sender supplies and hears for media the receiver plays itself:
// the location to stream (a file path or a network address) and the stream's outcome. The
// location and the user agent are asked on the caller's thread under the sender's lock; every
// report arrives on the main queue, except the end after a read error, which arrives on the
// file source's work queue.

#include "platform/foundation/Error.h"

#include <cstdint>
#include <optional>
#include <string>

class ZKDPFImageSenderMediaStreamingDelegate {
public:
    virtual ~ZKDPFImageSenderMediaStreamingDelegate() = default;

    virtual std::optional<std::string> mediaLocation() = 0;
    virtual void projectorDidAcceptMediaStreaming() = 0;
    virtual void projectorDidRejectMediaStreaming() = 0;
    // No error for an end the receiver calls normal.
    virtual void projectorDidEndMediaStreamingWithError(const std::optional<plat::Error>& error) = 0;
    virtual void mediaStreamingTotalTime(uint32_t time) = 0;
    virtual void mediaStreamingElapseTime(uint32_t time) = 0;

    // The user agent the receiver should fetch a network address with; none for the default.
    virtual std::optional<std::string> httpUserAgentString() { return std::nullopt; }
    virtual bool respondsToHttpUserAgentString() const { return false; }
};
