/*
 * Builds a split request from two fields and reads an answer back into the same fields; an answer
 * whose header cannot be read keeps its defaults and so counts as not accepted.
 */
#include "app/sending/ZKPicoRequest.h"

ZKPicoRequest ZKPicoRequest::fromData(std::span<const uint8_t> bytes) {
    ZKPicoRequest answer;
    if (!answer.readHeader(bytes)) {
        return answer;
    }
    answer.m_picoRequest = {word(bytes, 0), word(bytes, 1), word(bytes, 2), word(bytes, 3)};
    answer.m_splitNumber = answer.m_picoRequest.request_data1;
    answer.m_splitPosition = answer.m_picoRequest.request_data2;
    answer.m_isSplitRequestAccept = answer.m_picoRequest.request_result == 1;
    return answer;
}

std::optional<ZKPicoCommand::CDBBlock> ZKPicoRequest::builtCDB() const {
    // The fields are 64-bit and signed, but the words are 32-bit unsigned: -1 goes out as
    // 4294967295.
    return block(1, static_cast<uint32_t>(m_splitNumber), static_cast<uint32_t>(m_splitPosition), 1);
}

std::string ZKPicoRequest::fieldsDescription() const {
    return ", splitNumber: " + std::to_string(m_splitNumber) + ", splitPosition: " + std::to_string(m_splitPosition) +
           ", isSplitRequestAccept: " + (m_isSplitRequestAccept ? "YES" : "NO") +
           ", request_result: " + std::to_string(m_picoRequest.request_result);
}
