/*
 * Builds the command strings, with fixed codes for the named keys and a caller's code in
 * standardCommand() and vendorCommand(). ZKRemoteHost uses these last two for sendKey() and
 * sendVendorKey() and gives the result to sendString(), which adds any framing.
 */
#pragma once
// The texts a handset sends a remote host: "<class>:<code>", class 0 for the discovery echo, 1
// for remote keys and 10 for vendor keys. Page Up shares Home's code and Page Down Forward's.

#include <cstdint>
#include <string>

class ZKRemoteCommandGenerator {
public:
    static std::string commandGetEcho() { return text(0, 2); }
    static std::string commandKeyUp() { return text(1, 10); }
    static std::string commandKeyDown() { return text(1, 11); }
    static std::string commandKeyLeft() { return text(1, 12); }
    static std::string commandKeyRight() { return text(1, 13); }
    static std::string commandKeyEnter() { return text(1, 14); }
    static std::string commandKeyEsc() { return text(1, 15); }
    static std::string commandKeyAuto() { return text(1, 31); }
    static std::string commandKeySource() { return text(1, 32); }
    static std::string commandKeyECO() { return text(1, 33); }
    static std::string commandKeyPower() { return text(1, 34); }
    static std::string commandKeyMenuExit() { return text(1, 35); }
    static std::string commandKeyMute() { return text(1, 36); }
    static std::string commandKeyVolumeDown() { return text(1, 37); }
    static std::string commandKeyVolumeUp() { return text(1, 38); }
    static std::string commandKeyHome() { return text(1, 39); }
    static std::string commandKeyPageUp() { return text(1, 39); }
    static std::string commandKeyBlank() { return text(1, 40); }
    static std::string commandKeyForward() { return text(1, 41); }
    static std::string commandKeyRevPageDown() { return text(1, 41); }
    static std::string commandKeyBackward() { return text(1, 42); }

    // Gives the same text as a named key when the code matches: 39 yields "1:39", just like
    // commandKeyHome().
    static std::string standardCommand(int64_t code) { return text(1, code); }
    // The same code under another class is another command: 39 yields "10:39" here. The code is
    // not checked against a range.
    static std::string vendorCommand(int64_t code) { return text(10, code); }

private:
    // Both numbers are written in plain decimal without padding, so text(0, 2) is "0:2".
    static std::string text(int messageClass, int64_t code) {
        return std::to_string(messageClass) + ":" + std::to_string(code);
    }
};
