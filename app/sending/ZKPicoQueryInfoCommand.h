#pragma once
// Asks the receiver for its web address (tag 5). The answer carries the address as ASCII text at
// the end of its payload, with an optional zero byte after it, when words 0 and 2 are both 1;
// word 1 is its length. An answer whose address does not fit its payload, or is not ASCII, gives
// no address.

#include "app/sending/ZKPicoCommand.h"
#include "platform/foundation/URL.h"

class ZKPicoQueryInfoCommand : public ZKPicoCommand {
public:
    ZKPicoQueryInfoCommand() : ZKPicoCommand(ZKPicoTag::PICO_QUERY_INFO, kCDBLength) {}
    static ZKPicoQueryInfoCommand fromData(std::span<const uint8_t> bytes);

    const std::optional<plat::URL>& webURL() const { return m_webURL; }

protected:
    std::optional<CDBBlock> builtCDB() const override { return block(1, 0, 0, 0); }
    std::string className() const override { return "ZKPicoQueryInfoCommand"; }
    std::string fieldsDescription() const override {
        return ", webURL: " + (m_webURL ? m_webURL->absoluteString() : std::string("(null)"));
    }

private:
    std::optional<plat::URL> m_webURL;
};
