/*
 * Files loaded armature records in three maps by name and notes beside them which config file
 * brought each one. A load starts in addArmatureFileInfo, which hands the path to
 * DataReaderHelper. The add methods then put a record in its map and its name in the FileContents
 * of that path. removeArmatureFileInfo walks those lists to undo the load.
 */
#include "engine/studio/armature/ArmatureDataManager.h"

#include "engine/2d/SpriteFrameCache.h"
#include "engine/studio/armature/DataReaderHelper.h"
#include "engine/studio/armature/SpriteFrameLoader.h"

namespace lumostudio {

namespace {
ArmatureDataManager* s_sharedArmatureDataManager = nullptr;
}  // namespace

ArmatureDataManager* ArmatureDataManager::getInstance() {
    if (s_sharedArmatureDataManager == nullptr) {
        s_sharedArmatureDataManager = new ArmatureDataManager();
        s_sharedArmatureDataManager->init();
    }
    return s_sharedArmatureDataManager;
}

void ArmatureDataManager::destroyInstance() {
    // The shared pointer is cleared before the release, so a getInstance call made while the
    // manager is being destroyed gets a new one and not the dying one.
    ArmatureDataManager* manager = s_sharedArmatureDataManager;
    s_sharedArmatureDataManager = nullptr;
    if (manager != nullptr) {
        manager->release();
    }
}

bool ArmatureDataManager::init() {
    m_armatures.clear();
    m_animations.clear();
    m_textures.clear();
    return true;
}

void ArmatureDataManager::addArmatureFileInfo(const std::string& configFilePath) {
    addRelativeData(configFilePath);
    // Set before the load because the readers consult it while they parse; it stays set
    // afterwards.
    m_autoLoadSpriteFile = true;
    DataReaderHelper::getInstance()->addDataFromFile(configFilePath);
}

void ArmatureDataManager::removeArmatureFileInfo(const std::string& configFilePath) {
    // For an unknown path this makes an empty entry, so the loops below do nothing and the entry
    // is erased again.
    const FileContents contents = *getRelativeData(configFilePath);
    for (const std::string& name : contents.armatures) {
        removeArmatureData(name);
    }
    for (const std::string& name : contents.animations) {
        removeAnimationData(name);
    }
    for (const std::string& name : contents.textures) {
        removeTextureData(name);
    }
    for (const std::string& plist : contents.plistFiles) {
        lumo2d::SpriteFrameCache::getInstance()->removeSpriteFramesFromFile(plist);
    }
    m_fileContents.erase(configFilePath);
    DataReaderHelper::getInstance()->removeConfigFile(configFilePath);
}

void ArmatureDataManager::addRelativeData(const std::string& configFilePath) {
    m_fileContents.try_emplace(configFilePath);
}

FileContents* ArmatureDataManager::getRelativeData(const std::string& configFilePath) {
    // The pointer survives the adding of other paths, as unordered_map keeps its elements in
    // place, but not the erasing of this path.
    return &m_fileContents[configFilePath];
}

void ArmatureDataManager::addArmatureData(const std::string& id, ArmatureData* armatureData,
                                          const std::string& configFilePath) {
    getRelativeData(configFilePath)->armatures.push_back(id);
    m_armatures.insert(id, armatureData);
}

void ArmatureDataManager::addAnimationData(const std::string& id, AnimationData* animationData,
                                           const std::string& configFilePath) {
    getRelativeData(configFilePath)->animations.push_back(id);
    m_animations.insert(id, animationData);
}

void ArmatureDataManager::addTextureData(const std::string& id, TextureData* textureData,
                                         const std::string& configFilePath) {
    getRelativeData(configFilePath)->textures.push_back(id);
    m_textures.insert(id, textureData);
}

void ArmatureDataManager::addSpriteFrameFromFile(const std::string& plistPath, const std::string& imagePath,
                                                 const std::string& configFilePath) {
    getRelativeData(configFilePath)->plistFiles.push_back(plistPath);
    SpriteFrameLoader::getInstance()->addSpriteFrameFromFile(plistPath, imagePath);
}

}  // namespace lumostudio
