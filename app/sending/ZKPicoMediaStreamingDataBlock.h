#pragma once
// One block of a media file the receiver reads: tag 2, format 6, the byte count in word 3, the
// block (`carryData`) as payload.

#include "app/sending/ZKPicoCommand.h"

class ZKPicoMediaStreamingDataBlock : public ZKPicoCommand {
public:
    ZKPicoMediaStreamingDataBlock() : ZKPicoCommand(ZKPicoTag::PICO_PIC_FORMAT_CMD, kCDBLength) {}

    const plat::Data& carryData() const { return m_carryData; }
    void setCarryData(plat::Data carryData) { m_carryData = std::move(carryData); }

protected:
    std::optional<CDBBlock> builtCDB() const override {
        return block(kFormatMediaData, 0, 0, static_cast<uint32_t>(m_carryData.size()));
    }
    std::string className() const override { return "ZKPicoMediaStreamingDataBlock"; }
    plat::Data payload() const override { return m_carryData; }
    std::string fieldsDescription() const override {
        return ", carryData: " + std::to_string(m_carryData.size()) + " bytes";
    }

private:
    plat::Data m_carryData;
};
