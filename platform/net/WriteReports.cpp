/*
 * Collects the tags of finished writes in a shared batch: the first tag makes the batch and posts
 * one handler, later ones join it, and the handler empties it and tells the delegate tag by tag.
 */
#include "platform/net/WriteReports.h"

namespace plat::net::detail {

void WriteReports::report(long tag) {
    auto batch = m_batch.with([tag](std::shared_ptr<std::vector<long>>& current) {
        if (current) {
            current->push_back(tag);
            return std::shared_ptr<std::vector<long>>();
        }
        return current = std::make_shared<std::vector<long>>(1, tag);
    });
    if (!batch) {
        return;
    }
    m_relay->postEither([weak = weak_from_this(), batch](TcpSocketDelegate*, TcpSocket* socket) {
        auto self = weak.lock();
        if (!self) {
            return;
        }
        // The batch is closed to new tags and emptied under one lock, so a tag given to report()
        // is either in this list or starts a batch with a handler of its own.
        std::vector<long> tags = self->m_batch.with([&batch](std::shared_ptr<std::vector<long>>& current) {
            if (current == batch) {
                current.reset();
            }
            std::vector<long> taken;
            taken.swap(*batch);
            return taken;
        });
        for (long tag : tags) {
            auto delegate = self->m_relay->delegate();  // a delegate cleared meanwhile hears no more
            if (!delegate || !socket) {
                return;
            }
            delegate->socketDidWrite(*socket, tag);
        }
    });
}

bool WriteReports::onItsWay() const {
    return m_batch.with([](const std::shared_ptr<std::vector<long>>& current) { return current != nullptr; });
}

}  // namespace plat::net::detail
