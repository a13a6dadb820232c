/*
 * Makes requests with numeric ids and pairs each response with the request that carries its id.
 * Two tables keyed by id, one of requests and one of response callbacks, are used on the serial
 * queue only. newRequest stores an entry, and receiveResponse takes it out again and runs its
 * callback. The callbacks themselves run after the queue is left, so they may make further
 * requests.
 */
#include "app/receivers/ZKJSONRPCProxyClient.h"

#include <iterator>

namespace {

// Random draws before choosing among the free ids directly; only a crowded table gets that far.
constexpr int kDrawsBeforeScan = 16;

}  // namespace

ZKJSONRPCProxyClient::ZKJSONRPCProxyClient() : m_random(std::random_device{}()) {}

std::shared_ptr<ZKJSONRPCRequest> ZKJSONRPCProxyClient::newRequest(const std::string& request,
                                                                   std::optional<plat::Value> param,
                                                                   ZKJSONRPCGeneratedBlock generated,
                                                                   ZKJSONRPCResponseBlock response) {
    // Drawing the id and storing the request are one task, so no other call can take the id in
    // between.
    auto made = m_owner.run([&]() -> std::shared_ptr<ZKJSONRPCRequest> {
        const auto aID = randomIdOnQueue();
        return aID ? storeOnQueue(request, std::move(param), *aID, std::move(response)) : nullptr;
    });
    // Every random id is taken; nothing was stored and neither callback runs.
    if (!made) {
        return nullptr;
    }
    // The request is already in the table, so a response that arrives while this block is still
    // running finds it.
    if (generated) {
        generated(made);
    }
    return made;
}

// The given id is not checked against the table: one still pending has its request and callback
// replaced.
std::shared_ptr<ZKJSONRPCRequest> ZKJSONRPCProxyClient::newRequest(const std::string& request,
                                                                   std::optional<plat::Value> param, int64_t aID,
                                                                   ZKJSONRPCGeneratedBlock generated,
                                                                   ZKJSONRPCResponseBlock response) {
    auto made = m_owner.run([&] { return storeOnQueue(request, std::move(param), aID, std::move(response)); });
    if (generated) {
        generated(made);
    }
    return made;
}

std::shared_ptr<ZKJSONRPCRequest> ZKJSONRPCProxyClient::storeOnQueue(const std::string& request,
                                                                     std::optional<plat::Value> param, int64_t aID,
                                                                     ZKJSONRPCResponseBlock response) {
    auto made = ZKJSONRPCRequest::create(request, std::move(param), plat::Value(Json::Int64(aID)));
    m_jrpcRequests[aID] = made;
    if (response) {
        m_jrpcResponseBlock[aID] = std::move(response);
    } else {
        // Without this, a reused id would hand its response to the callback of the request it
        // replaced.
        m_jrpcResponseBlock.erase(aID);
    }
    return made;
}

// The id is not reserved; until a request is stored under it, a later draw may return it again.
std::optional<int64_t> ZKJSONRPCProxyClient::randomInt() {
    return m_owner.run([this] { return randomIdOnQueue(); });
}

std::optional<int64_t> ZKJSONRPCProxyClient::randomIdOnQueue() {
    // Both bounds are inclusive, hence the -1.
    std::uniform_int_distribution<int64_t> anyId(0, kMaxRandomNumber - 1);
    for (int draw = 0; draw < kDrawsBeforeScan; ++draw) {
        const int64_t aID = anyId(m_random);
        if (!m_jrpcRequests.count(aID)) {
            return aID;
        }
    }
    // Crowded: pick the n-th free id, n uniform over the free ones.
    const auto first = m_jrpcRequests.lower_bound(0);
    // Ids chosen by callers may lie outside the random range; the two bounds keep them out of the
    // count.
    const auto last = m_jrpcRequests.lower_bound(kMaxRandomNumber);
    const int64_t free = kMaxRandomNumber - std::distance(first, last);
    if (free == 0) {
        return std::nullopt;
    }
    int64_t n = std::uniform_int_distribution<int64_t>(0, free - 1)(m_random);
    auto taken = first;
    // Walks the ids in step with the sorted keys, counting down n on free ones. With 0 and 2 taken
    // and n = 1, id 1 lowers n to 0, 2 is skipped and 3 is returned. The loop needs no end test
    // because n is less than the number of free ids.
    for (int64_t aID = 0;; ++aID) {
        if (taken != last && taken->first == aID) {
            ++taken;
        } else if (n-- == 0) {
            return aID;
        }
    }
}

std::vector<std::shared_ptr<ZKJSONRPCRequest>> ZKJSONRPCProxyClient::pendingRequests() const {
    // Listed in ascending order of id, not in the order they were made.
    return m_owner.run([this] {
        std::vector<std::shared_ptr<ZKJSONRPCRequest>> pending;
        for (const auto& entry : m_jrpcRequests) {
            pending.push_back(entry.second);
        }
        return pending;
    });
}

void ZKJSONRPCProxyClient::receiveResponse(const std::shared_ptr<ZKJSONRPCResponse>& response) {
    // Only an integral JSON number matches; the same digits as text do not.
    if (!response || !response->aId() || !response->aId()->isInt64()) {
        return;
    }
    const int64_t aID = response->aId()->asInt64();
    std::shared_ptr<ZKJSONRPCRequest> request;
    ZKJSONRPCResponseBlock callback;
    m_owner.run([&] {
        const auto found = m_jrpcRequests.find(aID);
        if (found == m_jrpcRequests.end()) {
            return;
        }
        // Taking the entry out makes a callback run at most once: a second response with the same
        // id finds nothing and is ignored. A request without a callback is removed as well.
        request = std::move(found->second);
        m_jrpcRequests.erase(found);
        if (const auto block = m_jrpcResponseBlock.find(aID); block != m_jrpcResponseBlock.end()) {
            callback = std::move(block->second);
            m_jrpcResponseBlock.erase(block);
        }
    });
    if (callback) {
        callback(response, request);
    }
}
