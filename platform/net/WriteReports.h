#pragma once
// The finished writes of a connection whose report is on its way to the delegate: a write that
// finishes while nothing else was told since joins the report on its way, so that writes finished
// back to back reach the delegate in one hop, each in its turn. The report takes the batch under
// its own Guarded lock only, so it never waits for a send that holds the connection's. Internal to
// platform/net.

#include "platform/core/Guarded.h"
#include "platform/net/DelegateRelay.h"
#include "platform/net/TcpSocket.h"

#include <memory>
#include <vector>

namespace plat::net::detail {

class WriteReports : public std::enable_shared_from_this<WriteReports> {
public:
    using Relay = DelegateRelay<TcpSocket, TcpSocketDelegate>;

    explicit WriteReports(std::shared_ptr<Relay> relay) : m_relay(std::move(relay)) {}

    void report(long tag);
    // A report has not reached the delegate's queue yet.
    bool onItsWay() const;
    // What finishes after this starts a report of its own.
    void close() { m_batch.set(nullptr); }

private:
    const std::shared_ptr<Relay> m_relay;
    Guarded<std::shared_ptr<std::vector<long>>> m_batch;
};

}  // namespace plat::net::detail
