/*
 * Reads a projector's discovery answer into fields and feature flags. main takes the command from
 * the header, and for an answer carrying "discovery" compares the digest before copying anything.
 * processAllValues then fills the text fields and leaves the feature flags to processServiceValue.
 * The pairs are parsed anew from the same fields at each stage, so the stages share no state but
 * the members they fill.
 */
#include "app/receivers/ZKLumoWiFiSocketDataParser.h"

#include "app/receivers/CommonCrypto.h"
#include "app/receivers/DiscoveryNotices.h"
#include "app/receivers/ZKStringUtility.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Settings.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <limits>

namespace {

bool equalIgnoringCase(const std::string& a, const std::string& b) {
    // The sizes are compared first because std::equal reads as many characters from b as a has.
    // The casts matter too: std::tolower is undefined for negative char values.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// True when the text starts, after white space, with a hexadecimal digit.
bool readsAsHex(const std::string& text) {
    // Only the first character after white space is judged, so "86" and "0x86" pass while "-1" and
    // an empty text do not.
    const auto first =
        std::find_if_not(text.begin(), text.end(), [](char c) { return std::isspace(static_cast<unsigned char>(c)); });
    return first != text.end() && std::isxdigit(static_cast<unsigned char>(*first));
}

}  // namespace

std::shared_ptr<ZKLumoWiFiSocketDataParser> ZKLumoWiFiSocketDataParser::create(
    plat::Data data, std::optional<std::string> host, uint16_t port,
    std::shared_ptr<ZKSocketDataParserDelegate> delegate) {
    std::shared_ptr<ZKLumoWiFiSocketDataParser> parser(new ZKLumoWiFiSocketDataParser());
    parser->fill(std::move(data), std::move(host), port, std::move(delegate));
    return parser;
}

void ZKLumoWiFiSocketDataParser::main() {
    const auto parts = fields();
    // The command is the fifth field; a shorter text keeps command 0 and goes straight to finish.
    if (parts.size() >= 5) {
        // Holds the number within 32 bits, so 5000000000 would be stored as 2147483647.
        m_IPMSG_COMMAND = std::clamp<int64_t>(integerValue(parts[4]), std::numeric_limits<int32_t>::min(),
                                              std::numeric_limits<int32_t>::max());
        if (m_IPMSG_COMMAND == kAnswerCommand) {
            const auto pairs = parseKeyValuePairs(parts);
            // This has to run before processAllValues, since a rejected answer must leave those
            // fields unset.
            if (pairs.count("discovery") && !checkMD5(parts)) {
                m_isFraud = true;
            } else {
                processAllValues(parts);
            }
        }
    }
    finish(plat::DispatchQueue::Priority::Default);
}

bool ZKLumoWiFiSocketDataParser::checkMD5(const std::vector<std::string>& fields) {
    const auto digest = pairValue(parseKeyValuePairs(fields), "md5");
    // An absent digest counts as a mismatch, and so does an absent secret below.
    if (!digest) {
        return false;
    }
    const std::string secret = plat::Settings::shared().discoverySecret();
    if (secret.empty()) {
        DiscoveryNotices::shared().noteMissingSetting("discoverySecret");
        static std::atomic<bool> told{false};
        // exchange returns the previous value, so only the first call in the process logs, even
        // when several overlap. The notice above is sent each time.
        if (!told.exchange(true)) {
            plat::log("ZKLumoWiFiSocketDataParser: no discoverySecret setting, so no projector answer can be checked");
        }
        return false;
    }
    // The secret follows the joined fields with no separator. Fields 1, 7, u, h, 3, discovery=1
    // and md5=ab give "1:7:u:h:3:discovery=1" plus the secret. Hex digits may come in either case.
    return equalIgnoringCase(CommonCrypto::md5Value(responseStringWithoutMD5Pair(fields) + secret), *digest);
}

std::string ZKLumoWiFiSocketDataParser::responseStringWithoutMD5Pair(const std::vector<std::string>& fields) {
    std::vector<std::string> kept;
    // The kept fields stay in order of arrival; reordering them would change the digest.
    std::copy_if(fields.begin(), fields.end(), std::back_inserter(kept),
                 [](const std::string& field) { return field.rfind("md5", 0) != 0; });
    return ZKJoined(kept, ":");
}

void ZKLumoWiFiSocketDataParser::processAllValues(const std::vector<std::string>& fields) {
    const auto pairs = parseKeyValuePairs(fields);
    // Indexes without checking: the caller must pass at least four fields, and main has already
    // made sure of five.
    m_protocolVersion = fields[0];
    m_userName = fields[2];
    m_hostName = fields[3];
    m_deviceModel = pairValue(pairs, "model");
    m_passcode = pairValue(pairs, "passcode");
    m_vendor = pairValue(pairs, "vendor");
    m_md5 = pairValue(pairs, "md5");
    processServiceValue(pairs);
}

void ZKLumoWiFiSocketDataParser::processServiceValue(const StringDictionary& pairs) {
    const auto discovery = pairValue(pairs, "discovery");
    const auto service = pairValue(pairs, "service");
    if (!discovery || !service) {
        // With either pair missing, seven features count as available, while HTTP streaming and
        // streaming audio keep their default of false.
        m_isPixViewerEnabled = m_isLiveCamEnabled = m_isStreamingMediaEnabled = m_isStreamingDocEnabled = true;
        m_isSplitScreenEnabled = m_isDropboxEnabled = m_isWebEnabled = true;
        m_discovery = 0;
        return;
    }
    // Without a comma, find gives npos and substr takes the whole value.
    const std::string first = service->substr(0, service->find(','));
    if (!readsAsHex(first)) {
        // A mask that cannot be read leaves every feature flag false and m_discovery at 0.
        return;
    }
    // Each flag is one bit, and any nonzero result converts to true. A mask of 0x86 is 0x80 + 0x4
    // + 0x2, which turns on web, the picture viewer and streaming media only.
    const uint32_t mask = ZKStringUtility::hexIntValue(first);
    m_isStreamingMediaEnabled = mask & 0x2;
    m_isPixViewerEnabled = mask & 0x4;
    m_isLiveCamEnabled = mask & 0x8;
    m_isStreamingDocEnabled = mask & 0x10;
    m_isSplitScreenEnabled = mask & 0x20;
    m_isDropboxEnabled = mask & 0x40;
    m_isWebEnabled = mask & 0x80;
    m_isHTTPStreamingEnabled = mask & 0x200;
    m_isStreamingMediaAudioEnabled = mask & 0x800;
    m_discovery = integerValue(*discovery);
}
