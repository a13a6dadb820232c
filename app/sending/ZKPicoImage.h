#pragma once
// A picture command: tag 2, format 1 (JPEG), the pixel size and byte count in the block, the JPEG
// file as payload. The size is read from the JPEG header; bytes that are no JPEG give 0 x 0 and
// the command is still built.

#include "app/sending/ZKPicoCommand.h"

class ZKPicoImage : public ZKPicoCommand {
public:
    explicit ZKPicoImage(plat::Data compressedData);
    static ZKPicoImage fromData(std::span<const uint8_t> bytes);

    uint32_t width() const { return m_width; }
    uint32_t height() const { return m_height; }
    const plat::Data& imageData() const { return m_imageData; }
    // Low 16 bits of word 0 of a received picture; 0 in a built one.
    uint16_t format() const { return m_format; }

    // The pixel size recorded in JPEG bytes into `width` and `height`; 0 x 0 when unreadable.
    static void getWidthAndHeight(const plat::Data& jpeg, uint32_t& width, uint32_t& height);

protected:
    std::optional<CDBBlock> builtCDB() const override;
    std::string className() const override { return "ZKPicoImage"; }
    plat::Data payload() const override { return m_imageData; }
    std::string fieldsDescription() const override;

private:
    ZKPicoImage() : ZKPicoCommand(ZKPicoTag::PICO_PIC_FORMAT_CMD, kCDBLength) {}

    uint32_t m_width = 0;
    uint32_t m_height = 0;
    plat::Data m_imageData;
    uint16_t m_format = 0;
};
