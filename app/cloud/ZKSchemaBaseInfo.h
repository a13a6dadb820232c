#pragma once
// The app-information record: its first form, registered in the user defaults' registration
// domain under a receiver kind's key, the members refreshed before each upload, and the facts
// about the device, the system and the app it is made of.

#include "platform/foundation/Value.h"

#include <string>
#include <utility>
#include <vector>

inline const std::string kZKLumoraAppInfo = "kZKLumoraAppInfo";
inline const std::string kZKScreenAppInfo = "kZKScreenAppInfo";
inline const std::string kZKDemoAppInfo = "kZKDemoAppInfo";
inline const std::string kZKLumoraChromecastInfo = "kZKLumoraChromecastInfo";

class ZKSchemaBaseInfo {
public:
    // The 27 feature keys of the usage tables, in order.
    static const std::vector<std::string>& featureKeys();

    static void registerAppInfoSchema(const std::string& key);
    static void updateLumoraAppInfoSchema(const std::string& key);

    // Pixels: the screen's points times its scale.
    static std::pair<double, double> screenSize();
    static std::string systemVersion();
    static std::string readableDeviceModel();
    static std::string appVersion();
    static std::string language();
    static std::string country();
    static std::string timeZone();
    static std::string bundleID();
    static plat::Value useTimeDictionary();
    static plat::Value useCountDictionary();
    static std::string machine();
    static std::string model();
    static std::string readableMachineString();
    static std::string readableModelString();

    // The names of the two tables, for a machine or model text; the text itself when unknown.
    static std::string machineName(const std::string& machine);
    static std::string modelName(const std::string& model);
};
