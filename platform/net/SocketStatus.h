#pragma once
// What any thread may ask a TcpSocket about: its state and, while connected, the two ends. The
// connection changes it in one step per transition, so a question sees a state and its ends
// together and never waits for the connection's I/O. Internal to platform/net.

#include "platform/core/Guarded.h"

#include <cstdint>
#include <string>

namespace plat::net::detail {

// The two ends of a connection that is up.
struct SocketEnds {
    std::string host;
    uint16_t port = 0;
    uint16_t localPort = 0;
};

class SocketStatus {
public:
    // Closing: a local close lets the writes issued before it leave, then ends our side of the
    // stream; the owner has heard the end already.
    enum class State { Idle, Connecting, Connected, Closing, Disconnected };

    State state() const {
        return m_value.with([](const Value& value) { return value.state; });
    }
    // Enters `state`; the ends are those of a connection that is up, none otherwise.
    void enter(State state, SocketEnds ends = {}) { m_value.set(Value{state, std::move(ends)}); }
    SocketEnds ends() const {
        return m_value.with([](const Value& value) { return value.ends; });
    }

private:
    struct Value {
        State state = State::Idle;
        SocketEnds ends;
    };
    Guarded<Value> m_value;
};

}  // namespace plat::net::detail
