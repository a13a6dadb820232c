#pragma once
// A PCM command: tag 2, format 5, the byte count in word 3, the PCM bytes as payload, unconverted.

#include "app/sending/ZKPicoCommand.h"

class ZKPicoAudio : public ZKPicoCommand {
public:
    explicit ZKPicoAudio(plat::Data pcmData = {})
        : ZKPicoCommand(ZKPicoTag::PICO_PIC_FORMAT_CMD, kCDBLength), m_pcmData(std::move(pcmData)) {}
    // Received PCM commands are not read: this gives an audio command without PCM.
    static ZKPicoAudio fromData(std::span<const uint8_t>) { return ZKPicoAudio(); }

    const plat::Data& pcmData() const { return m_pcmData; }

protected:
    std::optional<CDBBlock> builtCDB() const override {
        return block(kFormatPCM, 0, 0, static_cast<uint32_t>(m_pcmData.size()));
    }
    std::string className() const override { return "ZKPicoAudio"; }
    plat::Data payload() const override { return m_pcmData; }
    std::string fieldsDescription() const override {
        return ", pcmData: " + std::to_string(m_pcmData.size()) + " bytes";
    }

private:
    plat::Data m_pcmData;
};
