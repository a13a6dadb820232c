/*
 * Builds, reads and describes the operations that control media streaming. The named factories go
 * through make() for empty or numeric values and through responseWithCommand() for text;
 * startAudioStreamingCommand() fills its command directly. When the base class's data() runs,
 * builtCDB() supplies the four words and payload() the value. The data type ties these together:
 * it decides which member is written as payload, so type, size and value have to be set to match.
 */
#include "app/sending/ZKPicoMediaStreamingCommand.h"

#include "app/sending/ZKPicoByteOrder.h"
#include "platform/core/Assert.h"

namespace {

// Widens the enum to the type of the fields. It is constexpr so that the case labels in payload()
// can use it.
constexpr int64_t value(ZKPicoMediaOperation operation) {
    return static_cast<int64_t>(operation);
}

constexpr int64_t value(ZKPicoMediaType type) {
    return static_cast<int64_t>(type);
}

}  // namespace

// The tag is taken from the bytes and not compared with 8. With an incomplete header the command
// comes back with tag 0 and its own fields at their zero defaults.
ZKPicoMediaStreamingCommand ZKPicoMediaStreamingCommand::fromData(std::span<const uint8_t> bytes) {
    ZKPicoMediaStreamingCommand command;
    if (!command.readHeader(bytes)) {
        return command;
    }
    // The words are unsigned, so they widen without a sign: a result of FF FF FF FF reads as
    // 4294967295, not -1.
    command.m_fileOperation = word(bytes, 0);
    command.m_dataType = word(bytes, 1);
    command.m_dataSize = word(bytes, 2);
    command.m_requestResult = word(bytes, 3);
    // The value is found by counting back from the end: in a 28-byte INT32 command it starts at
    // 24, as it does in a 32-byte INT64 one. readHeader() has made sure of at least 24 bytes, so
    // the subtraction cannot wrap. The received data size plays no part.
    if (command.m_dataType == value(ZKPicoMediaType::AV_TYPE_INT32)) {
        command.m_additionalData = ZKPicoByteOrder::readU32(bytes, bytes.size() - 4);
    } else if (command.m_dataType == value(ZKPicoMediaType::AV_TYPE_INT64)) {
        command.m_additionalData = ZKPicoByteOrder::readU64(bytes, bytes.size() - 8);
    }
    return command;
}

// Derives the size from the type, so the two agree: 4 for INT32, 8 for INT64, otherwise 0. It is
// not meant for AV_TYPE_UTF8, which would get size 0 and no string; responseWithCommand() builds
// those. The result word stays 0.
ZKPicoMediaStreamingCommand ZKPicoMediaStreamingCommand::make(ZKPicoMediaOperation operation, ZKPicoMediaType type,
                                                              uint64_t number) {
    ZKPicoMediaStreamingCommand command;
    command.m_fileOperation = value(operation);
    command.m_dataType = value(type);
    command.m_dataSize = type == ZKPicoMediaType::AV_TYPE_INT32 ? 4 : type == ZKPicoMediaType::AV_TYPE_INT64 ? 8 : 0;
    command.m_additionalData = number;
    return command;
}

ZKPicoMediaStreamingCommand ZKPicoMediaStreamingCommand::startMediaStreamingCommand() {
    return make(ZKPicoMediaOperation::AV_FILE_START);
}

ZKPicoMediaStreamingCommand ZKPicoMediaStreamingCommand::stopMediaStreamingCommand() {
    return make(ZKPicoMediaOperation::AV_FILE_STOP);
}

// Gives the same bytes as stopMediaStreamingCommand(), so the receiver cannot tell the two apart.
ZKPicoMediaStreamingCommand ZKPicoMediaStreamingCommand::endMediaStreamingCommand() {
    return make(ZKPicoMediaOperation::AV_FILE_STOP);
}

// A length of 100000 gives the words 3, 2, 8, 0 and the payload A0 86 01 00 00 00 00 00.
ZKPicoMediaStreamingCommand ZKPicoMediaStreamingCommand::getLengthMediaStreamingCommand(uint64_t length) {
    return make(ZKPicoMediaOperation::AV_FILE_GET_LENGTH, ZKPicoMediaType::AV_TYPE_INT64, length);
}

// The value is fixed at 1: the words are 4, 1, 4, 0, followed by 01 00 00 00.
ZKPicoMediaStreamingCommand ZKPicoMediaStreamingCommand::seekableMediaStreamingCommand() {
    return make(ZKPicoMediaOperation::AV_FILE_GET_SEEKABLE, ZKPicoMediaType::AV_TYPE_INT32, 1);
}

// The position travels as 64 bits, so offsets beyond 4 GiB keep their full value.
ZKPicoMediaStreamingCommand ZKPicoMediaStreamingCommand::readMediaStreamingCommand(uint64_t position) {
    return make(ZKPicoMediaOperation::AV_FILE_READ, ZKPicoMediaType::AV_TYPE_INT64, position);
}

// Has no value, so the command is the 24-byte header alone.
ZKPicoMediaStreamingCommand ZKPicoMediaStreamingCommand::eofMediaStreamingCommand() {
    return make(ZKPicoMediaOperation::AV_FILE_EOF);
}

// Uses the player operation 11, not AV_FILE_PAUSE, which is 6.
ZKPicoMediaStreamingCommand ZKPicoMediaStreamingCommand::pauseMediaStreamingCommand() {
    return make(ZKPicoMediaOperation::AV_PLAYER_PAUSE);
}

ZKPicoMediaStreamingCommand ZKPicoMediaStreamingCommand::resumeMediaStreamingCommand() {
    return make(ZKPicoMediaOperation::AV_PLAYER_RESUME);
}

ZKPicoMediaStreamingCommand ZKPicoMediaStreamingCommand::volumeUpMediaStreamingCommand() {
    return make(ZKPicoMediaOperation::AV_PLAYER_VOLUME_UP);
}

ZKPicoMediaStreamingCommand ZKPicoMediaStreamingCommand::volumeDownMediaStreamingCommand() {
    return make(ZKPicoMediaOperation::AV_PLAYER_VOLUME_DOWN);
}

// Carries no address; the URL and the user agent go out in the two text responses below.
ZKPicoMediaStreamingCommand ZKPicoMediaStreamingCommand::startHTTPMeidaStreamingCommand() {
    return make(ZKPicoMediaOperation::AV_HTTP_START);
}

ZKPicoMediaStreamingCommand ZKPicoMediaStreamingCommand::stopHTTPMeidaStreamingCommand() {
    return make(ZKPicoMediaOperation::AV_HTTP_STOP);
}

// The size counts bytes, not characters, and no terminator is added: "abc" gives size 3 and
// payload 61 62 63. The string member is set even for an empty text, which is what payload()
// requires of a UTF-8 command.
ZKPicoMediaStreamingCommand ZKPicoMediaStreamingCommand::responseWithCommand(int64_t operation,
                                                                             const std::string& string) {
    ZKPicoMediaStreamingCommand command;
    command.m_fileOperation = operation;
    command.m_dataType = value(ZKPicoMediaType::AV_TYPE_UTF8);
    command.m_dataSize = string.size();
    command.m_stringData = plat::Data(string.begin(), string.end());
    return command;
}

ZKPicoMediaStreamingCommand ZKPicoMediaStreamingCommand::getURLResponseWithURL(const std::string& url) {
    return responseWithCommand(value(ZKPicoMediaOperation::AV_HTTP_GET_URL), url);
}

ZKPicoMediaStreamingCommand ZKPicoMediaStreamingCommand::getUserAgentResponseWithUserAgent(
    const std::string& userAgent) {
    return responseWithCommand(value(ZKPicoMediaOperation::AV_HTTP_GET_USERAGENT), userAgent);
}

// Does not use make(), which takes the enum, and operation 22 is not in it. The type stays
// AV_TYPE_VOID, so no payload follows.
ZKPicoMediaStreamingCommand ZKPicoMediaStreamingCommand::startAudioStreamingCommand() {
    ZKPicoMediaStreamingCommand command;
    command.m_fileOperation = kStartAudioStreamingOperation;
    return command;
}

// Each field is cut to its low 32 bits. The size is written as stored and not measured from the
// payload.
std::optional<ZKPicoCommand::CDBBlock> ZKPicoMediaStreamingCommand::builtCDB() const {
    return block(static_cast<uint32_t>(m_fileOperation), static_cast<uint32_t>(m_dataType),
                 static_cast<uint32_t>(m_dataSize), static_cast<uint32_t>(m_requestResult));
}

// Chosen by the type alone. AV_TYPE_VOID and unknown types write nothing, even when additionalData
// is set.
plat::Data ZKPicoMediaStreamingCommand::payload() const {
    plat::Data bytes;
    switch (m_dataType) {
        case value(ZKPicoMediaType::AV_TYPE_INT32):
            ZKPicoByteOrder::appendU32(bytes, static_cast<uint32_t>(m_additionalData));
            break;
        case value(ZKPicoMediaType::AV_TYPE_INT64):
            ZKPicoByteOrder::appendU64(bytes, m_additionalData);
            break;
        case value(ZKPicoMediaType::AV_TYPE_UTF8):
            // Has to come before the next line, because dereferencing an empty optional is
            // undefined.
            ZK_ASSERT(m_stringData, "_stringData should not be nil!");
            bytes = *m_stringData;
            break;
        default:
            break;
    }
    return bytes;
}

// Numbers 13, 14 and 22 have no case, so the audio start shows as "uncategorized media streaming:
// 22". The cast to int makes an unknown 4294967295 print as -1.
std::string ZKPicoMediaStreamingCommand::operationName(int64_t operation) {
    switch (operation) {
        case 1:
            return "AV_FILE_START";
        case 2:
            return "AV_FILE_STOP";
        case 3:
            return "AV_FILE_GET_LENGTH";
        case 4:
            return "AV_FILE_GET_SEEKABLE";
        case 5:
            return "AV_FILE_READ";
        case 6:
            return "AV_FILE_PAUSE";
        case 7:
            return "AV_FILE_EOF";
        case 8:
            return "AV_PLAYER_GET_LENGTH";
        case 9:
            return "AV_PLAYER_GET_TIME";
        case 10:
            return "AV_PLAYER_SEEKPLAY";
        case 11:
            return "AV_PLAYER_PAUSE";
        case 12:
            return "AV_PLAYER_RESUME";
        case 15:
            return "AV_PLAYER_RESET";
        case 16:
            return "AV_PLAYER_VOLUME_UP";
        case 17:
            return "AV_PLAYER_VOLUME_DOWN";
        case 18:
            return "AV_HTTP_START";
        case 19:
            return "AV_HTTP_STOP";
        case 20:
            return "AV_HTTP_GET_URL";
        case 21:
            return "AV_HTTP_GET_USERAGENT";
        default:
            return "uncategorized media streaming: " + std::to_string(static_cast<int>(operation));
    }
}

// An unknown type prints as its bare number, so a log line still shows what was received.
std::string ZKPicoMediaStreamingCommand::typeName(int64_t dataType) {
    switch (dataType) {
        case 0:
            return "AV_TYPE_VOID";
        case 1:
            return "AV_TYPE_INT32";
        case 2:
            return "AV_TYPE_INT64";
        case 3:
            return "AV_TYPE_UTF8";
        default:
            return std::to_string(dataType);
    }
}

// additionalData is printed for every type, though it is only sent for the two integer ones. Of a
// text, only the size appears.
std::string ZKPicoMediaStreamingCommand::fieldsDescription() const {
    return ", fileOperation: " + operationName(m_fileOperation) + ", dataType: " + typeName(m_dataType) +
           ", dataSize: " + std::to_string(m_dataSize) + ", requestResult: " + std::to_string(m_requestResult) +
           ", additionalData: " + std::to_string(m_additionalData);
}
