#pragma once
// Encodes a stream of pictures on two cores: a picture handed over while the helper thread is idle
// is encoded there and send() returns at once; one handed over while the helper is busy is encoded
// on the caller's thread meanwhile. The JPEGs are delivered in the order the pictures came, on the
// encoder's delivery queue. At most one picture is at the helper, and of the JPEGs finished behind
// it only the newest is kept (an older one would only be replaced at the receiver's latest-frame
// buffer), so memory stays bounded and a caller never runs more than one picture ahead.
// Callable from any thread: send() waits for its turn on the serial queue that owns the state,
// whose blocks are short and wait on nothing.

#include "platform/core/DispatchQueue.h"
#include "platform/foundation/Data.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class ZKPictureEncoder {
public:
    using Encode = std::function<std::optional<plat::Data>()>;
    using Deliver = std::function<void(plat::Data jpeg)>;

    ZKPictureEncoder();
    ~ZKPictureEncoder();
    ZKPictureEncoder(const ZKPictureEncoder&) = delete;
    ZKPictureEncoder& operator=(const ZKPictureEncoder&) = delete;

    // `encode` makes the JPEG (nothing when it fails); `deliver` gets it, after every earlier one.
    void send(Encode encode, Deliver deliver);
    // Runs `done` once, on the delivery queue, after every picture handed over so far was delivered
    // or dropped.
    void whenDelivered(std::function<void()> done);

private:
    struct State;

    std::shared_ptr<State> m_state;  // on its own serial queue; blocks in flight hold it too
    plat::DispatchQueue m_helper{plat::DispatchQueue::serial("ZKPictureEncoder.helper")};
};
