#pragma once
// One received datagram or frame body, parsed once on an operation queue. The owner fills in the
// bytes, the sender and a delegate and adds the parser to a one-wide queue; the subclass's main()
// fills the fields and hands the parser to the delegate on a global queue. A parser cancelled
// before it starts tells no one. Fields are written only in main() and read afterwards.

#include "app/receivers/ZKSocketDataParserDelegate.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/Operation.h"
#include "platform/foundation/Data.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class ZKSocketDataParser : public plat::Operation {
public:
    using StringDictionary = std::map<std::string, std::string>;

    // The body as text: without one trailing zero byte; nothing when it is not UTF-8.
    const std::optional<std::string>& stringContent();

    std::shared_ptr<ZKSocketDataParserDelegate> delegate() const { return m_delegate; }
    void setDelegate(std::shared_ptr<ZKSocketDataParserDelegate> delegate) { m_delegate = std::move(delegate); }
    // Where the delegate is told; a global queue unless set. A serial queue keeps the results of
    // parsers run one at a time in their order.
    void setDelegateQueue(plat::DispatchQueue queue) { m_delegateQueue = std::move(queue); }
    const plat::Data& dataToParse() const { return m_dataToParse; }
    void setDataToParse(plat::Data data) { m_dataToParse = std::move(data); }
    const std::optional<std::string>& host() const { return m_host; }
    void setHost(std::optional<std::string> host) { m_host = std::move(host); }
    uint16_t port() const { return m_port; }
    void setPort(uint16_t port) { m_port = port; }

    const std::optional<std::string>& deviceModel() const { return m_deviceModel; }
    const std::optional<std::string>& vendor() const { return m_vendor; }
    const std::optional<std::string>& hostName() const { return m_hostName; }
    const std::optional<StringDictionary>& parameters() const { return m_parameters; }

    // Every field holding "=" as key and value (a second "=" and what follows are dropped); a
    // later key replaces an earlier one.
    static StringDictionary parseKeyValuePairs(const std::vector<std::string>& fields);
    static std::optional<std::string> pairValue(const StringDictionary& pairs, const std::string& key);
    // The decimal number a text starts with (after white space, with a sign), 0 when none;
    // saturates at the limits.
    static int64_t integerValue(std::string_view text);

protected:
    ZKSocketDataParser() = default;
    void fill(plat::Data data, std::optional<std::string> host, uint16_t port,
              std::shared_ptr<ZKSocketDataParserDelegate> delegate);

    // stringContent split at ":"; no fields when there is no text.
    std::vector<std::string> fields();
    // Hands this parser to the delegate on its delegate queue, else on the global queue of the
    // given priority.
    void finish(plat::DispatchQueue::Priority priority);

    std::optional<std::string> m_deviceModel;
    std::optional<std::string> m_vendor;
    std::optional<std::string> m_hostName;
    std::optional<StringDictionary> m_parameters;

private:
    std::optional<std::optional<std::string>> m_stringContent;  // outer: computed yet
    std::shared_ptr<ZKSocketDataParserDelegate> m_delegate;
    std::optional<plat::DispatchQueue> m_delegateQueue;
    plat::Data m_dataToParse;
    std::optional<std::string> m_host;
    uint16_t m_port = 0;
};

// Joins texts with a separator.
std::string ZKJoined(const std::vector<std::string>& parts, const std::string& separator, size_t from = 0);
