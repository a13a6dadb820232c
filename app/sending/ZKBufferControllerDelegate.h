#pragma once
// The consumer of a latest-frame buffer. Both calls come from the buffer's consumer thread while
// the buffer's lock is held: answer quickly, and take a frame by starting one write and being not
// ready until it completes.

#include "platform/foundation/Data.h"

#include <memory>

class ZKBufferControllerDelegate {
public:
    virtual ~ZKBufferControllerDelegate() = default;

    virtual bool readyToSendData() = 0;
    virtual void sendData(const std::shared_ptr<const plat::Data>& data) = 0;
};
