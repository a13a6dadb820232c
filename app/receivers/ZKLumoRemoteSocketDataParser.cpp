/*
 * Sorts a remote host's text into at most one message class by its opening characters. The
 * prefixes are tried in a fixed order, discovery first, and the three message kinds share one
 * check of number and body. Whatever the outcome, main ends by calling finish.
 */
#include "app/receivers/ZKLumoRemoteSocketDataParser.h"

namespace {

bool startsWith(const std::string& text, const std::string& prefix) {
    // Searching backwards from position 0 compares only the start of the text.
    return text.rfind(prefix, 0) == 0;
}

}  // namespace

std::shared_ptr<ZKLumoRemoteSocketDataParser> ZKLumoRemoteSocketDataParser::create(
    plat::Data data, std::optional<std::string> host, uint16_t port,
    std::shared_ptr<ZKSocketDataParserDelegate> delegate) {
    std::shared_ptr<ZKLumoRemoteSocketDataParser> parser(new ZKLumoRemoteSocketDataParser());
    parser->fill(std::move(data), std::move(host), port, std::move(delegate));
    return parser;
}

void ZKLumoRemoteSocketDataParser::main() {
    const auto parts = fields();
    if (const auto& text = stringContent()) {
        if (startsWith(*text, "LUMOREMOTE")) {
            m_parameters = parseKeyValuePairs(parts);
            m_vendor = pairValue(*m_parameters, "vendor");
            m_deviceModel = pairValue(*m_parameters, "model");
            m_hostName = pairValue(*m_parameters, "hostname");
            m_srcvers = pairValue(*m_parameters, "srcvers");
            m_isDiscoveryMessage = true;
        } else if (host() && !host()->empty() && startsWith(*text, *host())) {
            // An empty host is excluded because an empty prefix fits every text and would hide the
            // message branches below.
            m_isDiscoveryMessage = true;
        } else if (startsWith(*text, "STANDARD:")) {
            m_isStandardMessage = parseMessageTypeData(parts);
        } else if (startsWith(*text, "CUSTOMER:")) {
            m_isCustomerMessage = parseMessageTypeData(parts);
        } else if (startsWith(*text, "JSONRPC")) {
            m_isJsonrpcMessage = parseMessageTypeData(parts);
        }
    }
    finish(plat::DispatchQueue::Priority::High);
}

bool ZKLumoRemoteSocketDataParser::parseMessageTypeData(const std::vector<std::string>& fields) {
    // The size test must come first, as it guards the access to the second field. On failure the
    // body stays unset.
    if (fields.size() < 3 || integerValue(fields[1]) < 1) {
        return false;
    }
    // Joining puts back the colons that splitting took out of the body, which JSON is full of:
    // JSONRPC, 1, {"a", 2} gives {"a":2}.
    m_messageBody = ZKJoined(fields, ":", 2);
    return true;
}
