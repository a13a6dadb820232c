#pragma once
// The registry of loaded armature data: armatures, animations and sub-textures by name, and for
// every armature file what it registered (names and sprite sheets), so that the file's whole
// contribution can be removed again. Removal goes by name: a name that a later file registered
// again goes with the earlier file too. Names and paths are compared exactly. Main thread only.

#include "engine/base/Map.h"
#include "engine/base/Ref.h"
#include "engine/studio/armature/AnimationData.h"
#include "engine/studio/armature/ArmatureData.h"
#include "engine/studio/armature/TextureData.h"

#include <string>
#include <unordered_map>
#include <vector>

namespace lumostudio {

// What one file brought, in the order it was registered.
struct FileContents {
    std::vector<std::string> plistFiles;  // as handed to the sprite-frame cache
    std::vector<std::string> armatures;
    std::vector<std::string> animations;
    std::vector<std::string> textures;
};

class ArmatureDataManager : public lumo2d::Ref {
public:
    // Made and initialised on first use.
    static ArmatureDataManager* getInstance();
    // Drops every record with the instance.
    static void destroyInstance();

    ~ArmatureDataManager() override = default;

    virtual bool init();

    // Loads the file once and files what it registers under the path as given.
    void addArmatureFileInfo(const std::string& configFilePath);
    // Removes every name the file registered and the frames of its sprite sheets, and lets the file
    // load again.
    virtual void removeArmatureFileInfo(const std::string& configFilePath);

    void addRelativeData(const std::string& configFilePath);
    // Created empty when the path has none.
    FileContents* getRelativeData(const std::string& configFilePath);

    // Each add replaces a record of the same name and notes the name under the file.
    void addArmatureData(const std::string& id, ArmatureData* armatureData, const std::string& configFilePath = "");
    ArmatureData* getArmatureData(const std::string& id) const { return m_armatures.at(id); }
    void removeArmatureData(const std::string& id) { m_armatures.erase(id); }

    void addAnimationData(const std::string& id, AnimationData* animationData, const std::string& configFilePath = "");
    AnimationData* getAnimationData(const std::string& id) const { return m_animations.at(id); }
    void removeAnimationData(const std::string& id) { m_animations.erase(id); }

    void addTextureData(const std::string& id, TextureData* textureData, const std::string& configFilePath = "");
    TextureData* getTextureData(const std::string& id) const { return m_textures.at(id); }
    void removeTextureData(const std::string& id) { m_textures.erase(id); }

    // Registers the sheet's frames with the sprite-frame cache and notes the plist under the file.
    void addSpriteFrameFromFile(const std::string& plistPath, const std::string& imagePath,
                                const std::string& configFilePath = "");
    // The JSON and binary readers register sheets only once a file was loaded through the manager.
    bool isAutoLoadSpriteFile() const { return m_autoLoadSpriteFile; }

private:
    ArmatureDataManager() = default;

    lumo2d::Map<std::string, ArmatureData*> m_armatures;
    lumo2d::Map<std::string, AnimationData*> m_animations;
    lumo2d::Map<std::string, TextureData*> m_textures;
    bool m_autoLoadSpriteFile = false;
    std::unordered_map<std::string, FileContents> m_fileContents;  // by file path
};

}  // namespace lumostudio
