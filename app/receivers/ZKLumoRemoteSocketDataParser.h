#pragma once
// Reads what a remote host sends, by UDP or in a channel frame: a discovery reply ("LUMOREMOTE"
// with key=value pairs, or the sender's own address text), or a "STANDARD:", "CUSTOMER:" or
// "JSONRPC" message whose second field is a number of 1 or more and whose body is the rest. At
// most one class flag is set; a text that fits none sets none. Results go to the delegate on the
// high-priority global queue.

#include "app/receivers/ZKSocketDataParser.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class ZKLumoRemoteSocketDataParser : public ZKSocketDataParser {
public:
    static std::shared_ptr<ZKLumoRemoteSocketDataParser> create(plat::Data data, std::optional<std::string> host,
                                                                uint16_t port,
                                                                std::shared_ptr<ZKSocketDataParserDelegate> delegate);

    bool isDiscoveryMessage() const { return m_isDiscoveryMessage; }
    bool isStandardMessage() const { return m_isStandardMessage; }
    bool isCustomerMessage() const { return m_isCustomerMessage; }
    bool isJsonrpcMessage() const { return m_isJsonrpcMessage; }
    const std::optional<std::string>& messageBody() const { return m_messageBody; }
    const std::optional<std::string>& srcvers() const { return m_srcvers; }

protected:
    ZKLumoRemoteSocketDataParser() = default;
    void main() override;

private:
    // At least three fields and a second of 1 or more: the body is the third field onwards.
    bool parseMessageTypeData(const std::vector<std::string>& fields);

    bool m_isDiscoveryMessage = false;
    bool m_isStandardMessage = false;
    bool m_isCustomerMessage = false;
    bool m_isJsonrpcMessage = false;
    std::optional<std::string> m_messageBody;
    std::optional<std::string> m_srcvers;
};
