#pragma once
// The process-wide record of the engine's build settings and of what the GL implementation offers.
// Limits are 0 and every flag false until gatherGPUInfo runs with a current context; the value map
// also answers the director's start-up keys, which nothing stores, so callers get their defaults.

#include "engine/base/Ref.h"
#include "engine/base/Value.h"

#include <string>

namespace lumo2d {

inline const char* const engineVersion = "lumo2d 3.2";

class Configuration : public Ref {
public:
    static Configuration* getInstance();
    static void destroyInstance();

    ~Configuration() override = default;

    bool init();
    void gatherGPUInfo();

    // The stored value, or `defaultValue` itself when the key is absent.
    const Value& getValue(const std::string& key, const Value& defaultValue = Value::Null) const;
    std::string getInfo() const;

    int getMaxTextureSize() const { return m_maxTextureSize; }
    int getMaxTextureUnits() const { return m_maxTextureUnits; }
    int getMaxSamplesAllowed() const { return m_maxSamplesAllowed; }
    bool supportsNPOT() const { return m_supportsNPOT; }
    bool supportsPVRTC() const { return m_supportsPVRTC; }
    bool supportsETC() const { return false; }  // ETC data is always decoded in software
    bool supportsS3TC() const { return m_supportsS3TC; }
    bool supportsATITC() const { return m_supportsATITC; }
    bool supportsBGRA8888() const { return m_supportsBGRA8888; }
    bool supportsDiscardFramebuffer() const { return m_supportsDiscardFramebuffer; }
    bool supportsShareableVAO() const { return m_supportsShareableVAO; }

private:
    Configuration();
    bool checkForGLExtension(const std::string& searchName) const;
    // Plain substring search of the extension text; the answer is also stored under `key`.
    bool storeExtensionFlag(const char* key, const char* extension);

    int m_maxTextureSize = 0;
    bool m_supportsPVRTC = false;
    bool m_supportsETC1 = false;
    bool m_supportsS3TC = false;
    bool m_supportsATITC = false;
    bool m_supportsNPOT = false;
    bool m_supportsBGRA8888 = false;
    bool m_supportsDiscardFramebuffer = false;
    bool m_supportsShareableVAO = false;
    int m_maxSamplesAllowed = 0;
    int m_maxTextureUnits = 0;
    const char* m_glExtensions = nullptr;  // the driver's text, not owned
    ValueMap m_valueDict;
};

}  // namespace lumo2d
