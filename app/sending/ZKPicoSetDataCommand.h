#pragma once
// Tells the receiver the handset's name (tag 9): the UTF-8 bytes of `hostname`, no terminator.
// The receiver's answer says in word 3 whether it took it.

#include "app/sending/ZKPicoCommand.h"

class ZKPicoSetDataCommand : public ZKPicoCommand {
public:
    ZKPicoSetDataCommand() : ZKPicoCommand(ZKPicoTag::PICO_SET_DATA, kCDBLength) {}
    static ZKPicoSetDataCommand fromData(std::span<const uint8_t> bytes) {
        ZKPicoSetDataCommand answer;
        answer.readHeader(bytes);
        answer.m_isSetDataAllow = word(bytes, 3) == 1;
        return answer;
    }

    const std::string& hostname() const { return m_hostname; }
    void setHostname(std::string hostname) { m_hostname = std::move(hostname); }
    bool isSetDataAllow() const { return m_isSetDataAllow; }

protected:
    std::optional<CDBBlock> builtCDB() const override {
        return block(1, 0, 0, static_cast<uint32_t>(m_hostname.size()));
    }
    std::string className() const override { return "ZKPicoSetDataCommand"; }
    plat::Data payload() const override { return plat::Data(m_hostname.begin(), m_hostname.end()); }
    std::string fieldsDescription() const override {
        return ", hostname: " + m_hostname + ", isSetDataAllow: " + (m_isSetDataAllow ? "YES" : "NO");
    }

private:
    std::string m_hostname;
    bool m_isSetDataAllow = false;
};
