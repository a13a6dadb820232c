#pragma once
// The split-screen request (tag 6) and the receiver's answer to it. A request asks for split
// number and position (0 and 0: the receiver chooses); an answer is an acceptance only when its
// result word is 1.

#include "app/sending/ZKPicoCommand.h"

// The parameter block of a request, words 0 to 3.
struct PICO_REQUEST_S {
    uint32_t request = 0;
    uint32_t request_data1 = 0;
    uint32_t request_data2 = 0;
    uint32_t request_result = 0;  // also read as `isize` or `format`, by use
};

class ZKPicoRequest : public ZKPicoCommand {
public:
    ZKPicoRequest() : ZKPicoCommand(ZKPicoTag::PICO_REQUEST, kCDBLength) {}
    static ZKPicoRequest autoSplitRequest() { return ZKPicoRequest(); }
    static ZKPicoRequest fromData(std::span<const uint8_t> bytes);

    int64_t splitNumber() const { return m_splitNumber; }
    void setSplitNumber(int64_t splitNumber) { m_splitNumber = splitNumber; }
    int64_t splitPosition() const { return m_splitPosition; }
    void setSplitPosition(int64_t splitPosition) { m_splitPosition = splitPosition; }
    bool isSplitRequestAccept() const { return m_isSplitRequestAccept; }
    uint32_t mediaFormat() const { return m_mediaFormat; }
    // The block as received; zero in a built request.
    const PICO_REQUEST_S& picoRequest() const { return m_picoRequest; }
    uint32_t getSplitRequestResult() const { return m_picoRequest.request_result; }

protected:
    std::optional<CDBBlock> builtCDB() const override;
    std::string className() const override { return "ZKPicoRequest"; }
    std::string fieldsDescription() const override;

private:
    int64_t m_splitNumber = 0;
    int64_t m_splitPosition = 0;
    bool m_isSplitRequestAccept = false;
    uint32_t m_mediaFormat = 0;
    PICO_REQUEST_S m_picoRequest;
};
