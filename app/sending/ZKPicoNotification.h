/*
 * Reads a received notification into plain numbers, leaving it to the caller to act on them.
 */
#pragma once
// A notification from the receiver (tag 7): its type and two data words.

#include "app/sending/ZKPicoCommand.h"

// Values of word 0. The type is stored as a raw number, so one not listed here is kept rather than
// rejected.
enum class ZKPicoNotificationType : uint32_t {
    NOTIFICATION_PLEASE_TRY = 1,
    NOTIFICATION_STOP_STREAM = 2,
    NOTIFICATION_CHANGE_STREAM = 3,
    NOTIFICATION_DISCONNECT = 4,
};

class ZKPicoNotification : public ZKPicoCommand {
public:
    // The result of readHeader() can be ignored because word() checks the length too: short bytes
    // give type 0, which matches no listed type. Word 3 is not read.
    static ZKPicoNotification fromData(std::span<const uint8_t> bytes) {
        ZKPicoNotification notification;
        notification.readHeader(bytes);
        notification.m_notificationType = word(bytes, 0);
        notification.m_data1 = word(bytes, 1);
        notification.m_data2 = word(bytes, 2);
        return notification;
    }

    uint32_t notificationType() const { return m_notificationType; }
    uint32_t data1() const { return m_data1; }
    uint32_t data2() const { return m_data2; }

protected:
    std::string className() const override { return "ZKPicoNotification"; }
    std::string fieldsDescription() const override {
        return ", notificationType: " + std::to_string(m_notificationType) + ", data1: " + std::to_string(m_data1) +
               ", data2: " + std::to_string(m_data2);
    }

private:
    // Private, so other code obtains a notification through fromData(). The tag is 0 until
    // readHeader() fills it.
    ZKPicoNotification() = default;

    uint32_t m_notificationType = 0;
    uint32_t m_data1 = 0;
    uint32_t m_data2 = 0;
};
