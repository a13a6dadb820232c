#pragma once
// The JSON-RPC requests this phone has sent and not yet seen answered, each under an integer id,
// and the callback that each answer goes to. Every pending id is reserved until its answer comes;
// nothing expires. The client sends nothing itself: the generated callback sends each new request.
// The tables and the random source belong to the client's serial queue; callbacks run after its
// blocks, on the caller's thread.

#include "app/receivers/ZKJSONRPCRequest.h"
#include "app/receivers/ZKJSONRPCResponse.h"
#include "platform/core/SerialOwner.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

using ZKJSONRPCGeneratedBlock = std::function<void(const std::shared_ptr<ZKJSONRPCRequest>& request)>;
using ZKJSONRPCResponseBlock = std::function<void(const std::shared_ptr<ZKJSONRPCResponse>& response,
                                                  const std::shared_ptr<ZKJSONRPCRequest>& request)>;

class ZKJSONRPCProxyClient {
public:
    static constexpr int64_t kMaxRandomNumber = 65535;

    static std::shared_ptr<ZKJSONRPCProxyClient> create() { return std::make_shared<ZKJSONRPCProxyClient>(); }
    ZKJSONRPCProxyClient();

    int64_t maxRandomNumber() const { return kMaxRandomNumber; }

    // Stores a request under a fresh random id, then hands it to generated before returning. When
    // every id below maxRandomNumber is pending the request is refused: nothing is stored, nothing
    // is called, and the result is null.
    std::shared_ptr<ZKJSONRPCRequest> newRequest(const std::string& request, std::optional<plat::Value> param,
                                                 ZKJSONRPCGeneratedBlock generated, ZKJSONRPCResponseBlock response);
    // The same under the given id, replacing any request pending under it.
    std::shared_ptr<ZKJSONRPCRequest> newRequest(const std::string& request, std::optional<plat::Value> param,
                                                 int64_t aID, ZKJSONRPCGeneratedBlock generated,
                                                 ZKJSONRPCResponseBlock response);

    // An id that no pending request holds, or nothing when there is none.
    std::optional<int64_t> randomInt();
    std::vector<std::shared_ptr<ZKJSONRPCRequest>> pendingRequests() const;

    // Hands the response to the callback of the pending request with the same integer id, once.
    void receiveResponse(const std::shared_ptr<ZKJSONRPCResponse>& response);

private:
    // On the queue.
    std::optional<int64_t> randomIdOnQueue();
    std::shared_ptr<ZKJSONRPCRequest> storeOnQueue(const std::string& request, std::optional<plat::Value> param,
                                                   int64_t aID, ZKJSONRPCResponseBlock response);

    const plat::SerialOwner m_owner{"lumora.jsonrpc.proxy"};  // owns the fields below
    std::mt19937_64 m_random;
    std::map<int64_t, std::shared_ptr<ZKJSONRPCRequest>> m_jrpcRequests;
    std::map<int64_t, ZKJSONRPCResponseBlock> m_jrpcResponseBlock;  // only ids also in m_jrpcRequests
};
