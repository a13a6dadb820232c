#pragma once
// Facts about the device and its locale, read from the host: host name, machine, idiom and screen
// (from settings), language and country (from LANGUAGE, LC_ALL, LC_MESSAGES, LANG), time-zone name
// and a vendor UUID made once and kept in the app folders. The system version is this platform's
// own, never the kernel's. Tests pin any fact.

#include <mutex>
#include <optional>
#include <string>

namespace plat {

enum class UserInterfaceIdiom { unspecified = -1, phone = 0, pad = 1 };

struct ScreenSize {
    double width = 0;
    double height = 0;
};

class DeviceInfo {
public:
    // The version of the handset platform this layer stands in for: every feature the app asks a
    // version for (7.0, 8.0) is there.
    static constexpr const char* kSystemVersion = "9.3";

    static DeviceInfo& shared();
    // Forgets every pin and every fact read so far.
    static void resetForTesting();

    std::string deviceName() const;
    std::string model() const;
    // The kernel's machine text ("x86_64"); empty when the kernel reports none.
    std::string machine() const;
    UserInterfaceIdiom idiom() const;
    // In points; scale turns points into pixels.
    ScreenSize screenSize() const;
    double screenScale() const;
    std::string systemVersion() const;
    // Two- or three-letter lower-case code; "en" when no locale variable names a language.
    std::string language() const;
    // Upper-case region code of the locale; nothing when the locale names no region.
    std::optional<std::string> country() const;
    std::string timeZoneName() const;
    std::string vendorUUID() const;
    // The interface orientation of the status bar: 1 (portrait, the window never rotates) unless
    // pinned. Values as UIKit numbers them; a pin may hold any value.
    int statusBarOrientation() const;

    void pinDeviceName(const std::string& value);
    void pinModel(const std::string& value);
    void pinMachine(const std::string& value);
    void pinIdiom(UserInterfaceIdiom value);
    void pinScreen(ScreenSize size, double scale);
    void pinSystemVersion(const std::string& value);
    void pinLanguage(const std::string& value);
    void pinCountry(std::optional<std::string> value);
    void pinTimeZoneName(const std::string& value);
    void pinStatusBarOrientation(int value);

private:
    mutable std::mutex m_mutex;  // guards every member
    std::optional<std::string> m_deviceName, m_model, m_machine, m_systemVersion, m_language, m_timeZoneName;
    std::optional<std::optional<std::string>> m_country;
    std::optional<UserInterfaceIdiom> m_idiom;
    std::optional<ScreenSize> m_screenSize;
    std::optional<double> m_screenScale;
    std::optional<int> m_statusBarOrientation;
    mutable std::optional<std::string> m_vendorUUID;
};

}  // namespace plat
