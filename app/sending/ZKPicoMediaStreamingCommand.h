/*
 * Defines the operation and type numbers and the command that carries them. Outgoing commands come
 * from the static factories, incoming ones from fromData(), and both end up in the same fields.
 * Type, size and value are separate fields that the setters do not keep in step, so code that
 * changes one has to look after the others.
 */
#pragma once
// A media-streaming operation (tag 8), both ways: operation, value type, value size and result in
// the block, then the typed value (none, u32, u64 or UTF-8 text). Received commands give their
// INT32 or INT64 value from the last bytes of the command; a received text is not read.

#include "app/sending/ZKPicoCommand.h"

// These numbers go on the wire as word 0 of the block, so changing one breaks the exchange with
// the receiver. 13 and 14 are not assigned here. A new entry also needs a case in operationName(),
// which repeats the numbers.
enum class ZKPicoMediaOperation : uint32_t {
    AV_FILE_START = 1,
    AV_FILE_STOP = 2,
    AV_FILE_GET_LENGTH = 3,
    AV_FILE_GET_SEEKABLE = 4,
    AV_FILE_READ = 5,
    AV_FILE_PAUSE = 6,
    AV_FILE_EOF = 7,
    AV_PLAYER_GET_LENGTH = 8,
    AV_PLAYER_GET_TIME = 9,
    AV_PLAYER_SEEKPLAY = 10,
    AV_PLAYER_PAUSE = 11,
    AV_PLAYER_RESUME = 12,
    AV_PLAYER_RESET = 15,
    AV_PLAYER_VOLUME_UP = 16,
    AV_PLAYER_VOLUME_DOWN = 17,
    AV_HTTP_START = 18,
    AV_HTTP_STOP = 19,
    AV_HTTP_GET_URL = 20,
    AV_HTTP_GET_USERAGENT = 21,
};

// Sent as word 1. It decides how the value is written: nothing, 4 bytes, 8 bytes or the bytes of
// stringData.
enum class ZKPicoMediaType : uint32_t {
    AV_TYPE_VOID = 0,
    AV_TYPE_INT32 = 1,
    AV_TYPE_INT64 = 2,
    AV_TYPE_UTF8 = 3,
};

class ZKPicoMediaStreamingCommand : public ZKPicoCommand {
public:
    // The operation that starts streaming a local audio file; it has no name of its own.
    static constexpr int64_t kStartAudioStreamingOperation = 22;

    // Starts as operation 0 with no value. The factories begin from this state and fill in what
    // they need.
    ZKPicoMediaStreamingCommand() : ZKPicoCommand(ZKPicoTag::PICO_AV_STREAM_CMD, kCDBLength) {}
    static ZKPicoMediaStreamingCommand fromData(std::span<const uint8_t> bytes);

    static ZKPicoMediaStreamingCommand startMediaStreamingCommand();
    static ZKPicoMediaStreamingCommand stopMediaStreamingCommand();
    static ZKPicoMediaStreamingCommand endMediaStreamingCommand();
    static ZKPicoMediaStreamingCommand getLengthMediaStreamingCommand(uint64_t length);
    static ZKPicoMediaStreamingCommand seekableMediaStreamingCommand();
    static ZKPicoMediaStreamingCommand readMediaStreamingCommand(uint64_t position);
    static ZKPicoMediaStreamingCommand eofMediaStreamingCommand();
    static ZKPicoMediaStreamingCommand pauseMediaStreamingCommand();
    static ZKPicoMediaStreamingCommand resumeMediaStreamingCommand();
    static ZKPicoMediaStreamingCommand volumeUpMediaStreamingCommand();
    static ZKPicoMediaStreamingCommand volumeDownMediaStreamingCommand();
    static ZKPicoMediaStreamingCommand startHTTPMeidaStreamingCommand();
    static ZKPicoMediaStreamingCommand stopHTTPMeidaStreamingCommand();
    // Takes a plain number, so an operation read from a received command can be passed on without
    // a conversion to the enum.
    static ZKPicoMediaStreamingCommand responseWithCommand(int64_t operation, const std::string& string);
    static ZKPicoMediaStreamingCommand getURLResponseWithURL(const std::string& url);
    static ZKPicoMediaStreamingCommand getUserAgentResponseWithUserAgent(const std::string& userAgent);
    static ZKPicoMediaStreamingCommand startAudioStreamingCommand();

    int64_t fileOperation() const { return m_fileOperation; }
    // In a command read from bytes, CDB() keeps returning the received block, so this and the
    // three setters for the other block words do not change what data() writes there.
    void setFileOperation(int64_t fileOperation) { m_fileOperation = fileOperation; }
    int64_t dataType() const { return m_dataType; }
    // Leaves the size and the value alone. After a change to AV_TYPE_INT64, for instance, the size
    // has to be set to 8 as well.
    void setDataType(int64_t dataType) { m_dataType = dataType; }
    uint64_t dataSize() const { return m_dataSize; }
    void setDataSize(uint64_t dataSize) { m_dataSize = dataSize; }
    int64_t requestResult() const { return m_requestResult; }
    // No factory sets the result, so a built command sends 0 unless the caller uses this.
    void setRequestResult(int64_t requestResult) { m_requestResult = requestResult; }
    uint64_t additionalData() const { return m_additionalData; }
    // An AV_TYPE_INT32 command sends only the low 32 bits of this.
    void setAdditionalData(uint64_t additionalData) { m_additionalData = additionalData; }
    // The bytes of an AV_TYPE_UTF8 value; a UTF-8 command without them cannot be written.
    const std::optional<plat::Data>& stringData() const { return m_stringData; }
    // Sets the bytes only. A text command also needs the type AV_TYPE_UTF8 and a matching size,
    // which responseWithCommand() sets together.
    void setStringData(std::optional<plat::Data> stringData) { m_stringData = std::move(stringData); }

    static std::string operationName(int64_t operation);
    static std::string typeName(int64_t dataType);

protected:
    std::optional<CDBBlock> builtCDB() const override;
    std::string className() const override { return "ZKPicoMediaStreamingCommand"; }
    plat::Data payload() const override;
    std::string fieldsDescription() const override;

private:
    // With the defaults it gives a command without a value, which is what the plain start, stop
    // and player operations use.
    static ZKPicoMediaStreamingCommand make(ZKPicoMediaOperation operation,
                                            ZKPicoMediaType type = ZKPicoMediaType::AV_TYPE_VOID, uint64_t value = 0);

    // Kept wider than the 32-bit words on the wire, so a number outside the enum is held
    // unchanged.
    int64_t m_fileOperation = 0;
    int64_t m_dataType = 0;
    uint64_t m_dataSize = 0;
    int64_t m_requestResult = 0;
    uint64_t m_additionalData = 0;
    // Unset differs from empty: an empty text can be written, an unset one fails the check in
    // payload().
    std::optional<plat::Data> m_stringData;
};
