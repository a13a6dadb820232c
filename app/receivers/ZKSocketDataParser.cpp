/*
 * Decodes a received body into text, cuts it at colons into fields, reads "key=value" fields into
 * a dictionary, and hands the finished parser to its delegate. The decoded text is kept after the
 * first request, so the bytes have to be set before stringContent() or fields() is first called;
 * bytes set later do not change it. fields() builds on that text, and finish() ends the run by
 * posting to a queue.
 */
#include "app/receivers/ZKSocketDataParser.h"

#include "platform/foundation/Utf8.h"

#include <cctype>
#include <limits>

void ZKSocketDataParser::fill(plat::Data data, std::optional<std::string> host, uint16_t port,
                              std::shared_ptr<ZKSocketDataParserDelegate> delegate) {
    m_dataToParse = std::move(data);
    m_host = std::move(host);
    m_port = port;
    m_delegate = std::move(delegate);
}

const std::optional<std::string>& ZKSocketDataParser::stringContent() {
    // The outer optional remembers a failed decode as well, so this block runs once. Without it a
    // second call could strip a second zero: "ab\0\0" must stay "ab\0". The zero is taken from
    // m_dataToParse itself, so dataToParse() is one byte shorter afterwards.
    if (!m_stringContent) {
        if (!m_dataToParse.empty() && m_dataToParse.back() == 0) {
            m_dataToParse.pop_back();
        }
        std::string text(m_dataToParse.begin(), m_dataToParse.end());
        m_stringContent = plat::isValidUtf8(text) ? std::optional<std::string>(std::move(text)) : std::nullopt;
    }
    return *m_stringContent;
}

std::vector<std::string> ZKSocketDataParser::fields() {
    const auto& text = stringContent();
    if (!text) {
        return {};
    }
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t colon = text->find(':'); colon != std::string::npos; colon = text->find(':', start)) {
        parts.push_back(text->substr(start, colon - start));
        start = colon + 1;
    }
    // Empty pieces are kept so that positions stay fixed: "a::b:" gives "a", "", "b", "", and an
    // empty text gives one empty field.
    parts.push_back(text->substr(start));
    return parts;
}

ZKSocketDataParser::StringDictionary ZKSocketDataParser::parseKeyValuePairs(const std::vector<std::string>& fields) {
    StringDictionary pairs;
    for (const auto& field : fields) {
        const size_t equals = field.find('=');
        if (equals == std::string::npos) {
            continue;
        }
        const size_t second = field.find('=', equals + 1);
        // For "a=b=c" equals is 1 and second is 3, so the length is 1 and the value is "b".
        const size_t valueLength = second == std::string::npos ? std::string::npos : second - equals - 1;
        pairs[field.substr(0, equals)] = field.substr(equals + 1, valueLength);
    }
    return pairs;
}

std::optional<std::string> ZKSocketDataParser::pairValue(const StringDictionary& pairs, const std::string& key) {
    const auto found = pairs.find(key);
    return found == pairs.end() ? std::nullopt : std::optional<std::string>(found->second);
}

int64_t ZKSocketDataParser::integerValue(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) {
        ++i;
    }
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
        negative = text[i] == '-';
        ++i;
    }
    // A negative number may be one larger in magnitude, as the int64_t range is not symmetric.
    const uint64_t limit =
        negative ? uint64_t(std::numeric_limits<int64_t>::max()) + 1 : uint64_t(std::numeric_limits<int64_t>::max());
    uint64_t value = 0;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
        const uint64_t digit = uint64_t(text[i] - '0');
        // Tested before multiplying, so value never passes limit. With value 922337203685477580
        // and the positive limit, digit 7 still fits, while digit 8 lowers the bound to
        // 922337203685477579 and saturates.
        if (value > (limit - digit) / 10) {
            value = limit;
            while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
                ++i;
            }
            break;
        }
        value = value * 10 + digit;
    }
    // Negating while still unsigned avoids signed overflow for the magnitude 2^63, which becomes
    // the int64_t minimum.
    return negative ? int64_t(0 - value) : int64_t(value);
}

void ZKSocketDataParser::finish(plat::DispatchQueue::Priority priority) {
    // The block's strong reference keeps the parser alive until the delegate has been told. The
    // delegate is read when the block runs, so one set in the meantime gets the call.
    auto self = std::static_pointer_cast<ZKSocketDataParser>(shared_from_this());
    const auto queue = m_delegateQueue ? *m_delegateQueue : plat::DispatchQueue::global(priority);
    queue.async([self] {
        if (auto target = self->delegate()) {
            target->didFinishParsing(plat::Value(), self);
        }
    });
}

// Reverses fields() from a given index: "a", "b", "c" joined with ":" from 1 gives "b:c". An index
// at or past the end gives an empty text.
std::string ZKJoined(const std::vector<std::string>& parts, const std::string& separator, size_t from) {
    std::string text;
    for (size_t i = from; i < parts.size(); ++i) {
        if (i > from) {
            text += separator;
        }
        text += parts[i];
    }
    return text;
}
