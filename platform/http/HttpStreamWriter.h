#pragma once
// The sending end of a streamed response: the server has written the status line and header
// fields; each write() goes out as raw bytes as soon as the ones before it are sent. close() ends
// the connection once everything written is out. Safe to call from any thread.

#include "platform/foundation/Data.h"

#include <cstddef>

namespace plat::http {

class HttpStreamWriter {
public:
    virtual ~HttpStreamWriter() = default;
    // False once the connection has ended; the bytes are then dropped.
    virtual bool write(Data bytes) = 0;
    virtual void close() = 0;
    virtual bool isClosed() const = 0;
    // Bytes written but not yet handed to the system, so a producer can skip a frame.
    virtual size_t pendingBytes() const = 0;
};

}  // namespace plat::http
