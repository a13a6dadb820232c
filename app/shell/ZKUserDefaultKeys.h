#pragma once
// The user-default keys the app registers at launch or shares between screens, and the app's
// Dropbox notifications. Each key's text is its name.

#include <string>

inline const std::string kZKStrokeColor = "kZKStrokeColor";
inline const std::string kZKStrokeWidth = "kZKStrokeWidth";
inline const std::string kZKStrokeAlpha = "kZKStrokeAlpha";
inline const std::string kZKStrokeEraserWidth = "kZKStrokeEraserWidth";
inline const std::string kZKGettingStartInstalled = "kZKGettingStartInstalled";

// The settings switches: never registered, an absent value reads as NO.
inline const std::string kLumoraPreferencePreferredDevice = "kLumoraPreferencePreferredDevice";
inline const std::string kLumoraPreferenceAllowRequest = "kLumoraPreferenceAllowRequest";
inline const std::string kLumoraPreferenceDoNotDisturb = "kLumoraPreferenceDoNotDisturb";
// The keyed archive and the display name of the preferred receiver.
inline const std::string kLumoraPreferencePreferredDeviceSerialzationData =
    "kLumoraPreferencePreferredDeviceSerialzationData";
inline const std::string kLumoraPreferencePreferredDeviceName = "kLumoraPreferencePreferredDeviceName";

// "%@(%@)" of the short version and the build, for the settings screen.
inline const std::string kZKVersionPreference = "_version_preference";
// The push token in upper-case hex.
inline const std::string kZKPushTokenKey = "regid";

inline const std::string kZKNotificationDropboxDidHandled = "kZKNotificationDropboxDidHandled";
inline const std::string kZKNotificationDropboxSessionDidExpire = "kZKNotificationDropboxSessionDidExpire";
