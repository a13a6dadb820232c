#pragma once
// The names of every setting the program reads, in one list. plat::Settings answers only these
// keys, so a reader names its key here and the README can be checked against the list. Renaming
// one breaks the settings files that hold it: keep the names.

#include <string_view>

namespace plat {

class SettingKey {
public:
    constexpr std::string_view name() const { return m_name; }
    constexpr bool operator==(const SettingKey& other) const { return m_name == other.m_name; }

private:
    friend struct SettingKeys;
    constexpr explicit SettingKey(std::string_view name) : m_name(name) {}

    std::string_view m_name;
};

// Each entry: PLAT_SETTING(name).
#define PLAT_SETTING_KEYS(PLAT_SETTING)  \
    /* receivers */                      \
    PLAT_SETTING(vendorString)           \
    PLAT_SETTING(discoverySecret)        \
    PLAT_SETTING(wifiInterface)          \
    PLAT_SETTING(cellularInterface)      \
    PLAT_SETTING(secondInterface)        \
    PLAT_SETTING(cameraSource)           \
    PLAT_SETTING(castPictureAppId)       \
    PLAT_SETTING(castMediaAppId)         \
    /* the maker's cloud */              \
    PLAT_SETTING(cloudHost)              \
    PLAT_SETTING(cloudTestHost)          \
    PLAT_SETTING(schemaPushHost)         \
    PLAT_SETTING(schemaPushKey)          \
    PLAT_SETTING(reachabilityProbeURL)   \
    PLAT_SETTING(reachabilityProbeURLCN) \
    PLAT_SETTING(versionCheckURL)        \
    PLAT_SETTING(httpsCAFile)            \
    /* services */                       \
    PLAT_SETTING(dropboxAppKey)          \
    PLAT_SETTING(dropboxAppSecret)       \
    PLAT_SETTING(dropboxAuthorizeURL)    \
    PLAT_SETTING(dropboxAPIURL)          \
    PLAT_SETTING(dropboxContentURL)      \
    PLAT_SETTING(facebookAppId)          \
    PLAT_SETTING(facebookAuthorizeURL)   \
    PLAT_SETTING(facebookGraphURL)       \
    PLAT_SETTING(facebookFeedDialogURL)  \
    PLAT_SETTING(crashReportingKey)      \
    PLAT_SETTING(analyticsKey)           \
    /* this machine */                   \
    PLAT_SETTING(photoLibraryPath)       \
    PLAT_SETTING(documentProviderPath)   \
    PLAT_SETTING(officeConverter)        \
    PLAT_SETTING(allowedURLSchemes)      \
    PLAT_SETTING(idiom)                  \
    PLAT_SETTING(screenWidth)            \
    PLAT_SETTING(screenHeight)           \
    PLAT_SETTING(screenScale)            \
    PLAT_SETTING(locationMode)           \
    /* the party game */                 \
    PLAT_SETTING(gameBroadcastAddress)   \
    PLAT_SETTING(gameLoginTag)           \
    PLAT_SETTING(gamePassword)           \
    PLAT_SETTING(jackInsuranceTimeout)

struct SettingKeys {
#define PLAT_SETTING_CONSTANT(key) static constexpr SettingKey key{#key};
    PLAT_SETTING_KEYS(PLAT_SETTING_CONSTANT)
#undef PLAT_SETTING_CONSTANT

#define PLAT_SETTING_ENTRY(key) SettingKey{#key},
    static constexpr SettingKey all[] = {PLAT_SETTING_KEYS(PLAT_SETTING_ENTRY)};
#undef PLAT_SETTING_ENTRY
};

}  // namespace plat
