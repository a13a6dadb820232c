/*
 * Builds the one node a scene record describes and shows it while the component's owner is on
 * stage. serialize reads the record and resolves its paths, the resource type picks a single file
 * or a sheet frame, and the class name with the file's extension picks the builder. The builders
 * hand their result to keep, which is the gate to the retained m_renderNode. onEnter and onExit
 * only attach and detach that node, so serialize or setNode has to run before the owner enters for
 * anything to appear.
 */
#include "engine/studio/components/ComRender.h"

#include "engine/2d/Node.h"
#include "engine/2d/ParticleSystemQuad.h"
#include "engine/2d/Sprite.h"
#include "engine/2d/SpriteFrameCache.h"
#include "engine/2d/TMXTiledMap.h"
#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/studio/GUIReader.h"
#include "engine/studio/JsonValueReader.h"
#include "engine/studio/UibLoader.h"
#include "engine/studio/UibNode.h"
#include "engine/studio/armature/Armature.h"
#include "engine/studio/armature/ArmatureAnimation.h"
#include "engine/studio/armature/ArmatureDataManager.h"
#include "engine/studio/components/ComponentCreation.h"
#include "engine/studio/components/ComponentData.h"
#include "engine/studio/components/ComponentRecord.h"
#include "engine/ui/Widget.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace lumostudio {

namespace {

const lumo2d::ObjectFactory::TInfo comRenderType = registerComponent<ComRender>("ComRender");

// Position of the resource node among a binary record's children; JSON records are read by key and
// ignore it.
constexpr int kComRenderResourceChild = 4;

bool comRenderContains(const std::string& path, const char* text) {
    return path.find(text) != std::string::npos;
}

// From the last "." on, upper-cased; a path without a dot stays whole.
std::string comRenderExtension(const std::string& path) {
    const size_t dot = path.rfind('.');
    if (dot == std::string::npos) {
        return path;
    }
    // For example "ui/menu.ExportJson" gives ".EXPORTJSON". A dot in a folder name counts too:
    // "a.b/menu" gives ".B/MENU", which matches no builder.
    std::string extension = path.substr(dot);
    for (char& c : extension) {
        // toupper is undefined for negative values, which a plain char can hold for non-ASCII
        // bytes, hence the cast to unsigned char first.
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return extension;
}

void comRenderLogUnreadable(const std::string& path) {
    lumo2d::log("read json file[%s] error!", path.c_str());
}

}  // namespace

ComRender::ComRender() {
    m_name = "LMComRender";
}

ComRender::~ComRender() {
    // Gives back the reference taken by setNode. Inside a destructor the virtual call resolves to
    // this class's own setNode, not to a subclass override.
    setNode(nullptr);
}

ComRender* ComRender::create() {
    return createComponent(new ComRender());
}

void ComRender::setNode(lumo2d::Node* node) {
    // The new node is retained before the old one is released, so passing the node already held
    // cannot destroy it in between.
    if (node != nullptr) {
        node->retain();
    }
    if (m_renderNode != nullptr) {
        m_renderNode->release();
    }
    m_renderNode = node;
}

// A null node leaves the earlier one in place, so a failed build does not discard content that was
// already there.
bool ComRender::keep(lumo2d::Node* node) {
    if (node == nullptr) {
        return false;
    }
    setNode(node);
    return true;
}

void ComRender::onEnter() {
    if (m_owner != nullptr && m_renderNode != nullptr) {
        m_owner->addChild(m_renderNode, m_renderNode->getLocalZOrder(), m_renderNode->getTag());
    }
}

void ComRender::onExit() {
    if (m_owner != nullptr && m_renderNode != nullptr) {
        // The component's own retain outlives the removal, so a later onEnter can add the same
        // node again.
        m_owner->removeChild(m_renderNode, true);
    }
}

bool ComRender::loadJsonDocument(const std::string& fileName, rapidjson::Document& document) {
    const std::string text = lumo2d::FileUtils::getInstance()->getStringFromFile(fileName);
    return JsonValueReader::parse(document, text.data(), text.size());
}

bool ComRender::serialize(void* r) {
    ComponentRecord record;
    if (!record.read(static_cast<const ComponentData*>(r), kComRenderResourceChild)) {
        return false;
    }
    // Either path is enough to go on; the builder chosen below checks the one it needs.
    if (!record.file && !record.plistFile) {
        return false;
    }
    setName(record.componentName());
    lumo2d::FileUtils* files = lumo2d::FileUtils::getInstance();
    // A missing path becomes an empty string. For resource type 0 that contains none of the
    // expected extensions, so buildFromFile answers false.
    const std::string path = record.file ? files->fullPathForFilename(*record.file) : std::string();
    const std::string listPath = record.plistFile ? files->fullPathForFilename(*record.plistFile) : std::string();
    // A JSON record without a resourceType arrives as -1 and is refused here, while a binary
    // record without one arrives as 0 and is built from its file.
    switch (record.resourceType) {
        case 0:
            return buildFromFile(record, path);
        case 1:
            return buildSheetFrame(record, path, listPath);
        default:
            return false;
    }
}

bool ComRender::buildSheetFrame(const ComponentRecord& record, const std::string& path, const std::string& listPath) {
    const size_t plist = listPath.find(".plist");
    if (record.className != "LMSprite" || plist == std::string::npos) {
        return false;
    }
    // The sheet's image is expected beside the list under the same base name: in "ui/icons.plist"
    // the match is at 8, which gives "ui/icons.png".
    const std::string imagePath = listPath.substr(0, plist) + ".png";
    // The frames must be in the cache before the sprite is created, because the sprite is looked
    // up there by frame name.
    lumo2d::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(listPath, imagePath);
    return keep(lumo2d::Sprite::createWithSpriteFrameName(path));
}

bool ComRender::buildFromFile(const ComponentRecord& record, const std::string& path) {
    const std::string& kind = record.className;
    if (kind == "LMSprite") {
        // The text may stand anywhere in the path and its case matters, so "hero.PNG" is refused;
        // the armature and UI kinds below compare an upper-cased extension instead. The && keeps a
        // refused path from being loaded at all.
        return (comRenderContains(path, ".png") || comRenderContains(path, ".pvr.lmz")) &&
               keep(lumo2d::Sprite::create(path));
    }
    if (kind == "LMTMXTiledMap") {
        return comRenderContains(path, ".tmx") && keep(lumo2d::TMXTiledMap::create(path));
    }
    if (kind == "LMParticleSystemQuad") {
        if (!comRenderContains(path, ".plist")) {
            return false;
        }
        lumo2d::ParticleSystemQuad* particles = lumo2d::ParticleSystemQuad::create(path);
        if (particles != nullptr) {
            // Puts the system at the owner's origin, whatever position it was created with.
            particles->setPosition(lumo2d::Vec2(0, 0));
        }
        return keep(particles);
    }
    const std::string extension = comRenderExtension(path);
    if (kind == "LMArmature") {
        if (extension == ".JSON" || extension == ".EXPORTJSON") {
            return buildArmatureFromJson(record, path);
        }
        return extension == ".UIB" && buildArmatureFromBinary(record, path);
    }
    if (kind == "GUIComponent") {
        if (extension == ".JSON" || extension == ".EXPORTJSON") {
            return keep(GUIReader::getInstance()->widgetFromJsonFile(path.c_str()));
        }
        return extension == ".UIB" && keep(GUIReader::getInstance()->widgetFromBinaryFile(path.c_str()));
    }
    return false;
}

bool ComRender::buildArmatureFromJson(const ComponentRecord& record, const std::string& path) {
    rapidjson::Document document;
    if (!loadJsonDocument(path, document)) {
        comRenderLogUnreadable(path);
        return false;
    }
    // An export without a named first armature is as unreadable as text that does not parse.
    const JsonValueReader* reader = JsonValueReader::getInstance();
    // The lookup result may not be an object when the array is missing or empty, so IsObject is
    // tested before the name is read.
    const rapidjson::Value& first = reader->getDictionaryFromArray(document, "armature_data", 0);
    const char* armatureName = first.IsObject() ? reader->getStringValue(first, "name") : nullptr;
    if (armatureName == nullptr) {
        comRenderLogUnreadable(path);
        return false;
    }
    return buildArmature(record, path, armatureName);
}

bool ComRender::buildArmatureFromBinary(const ComponentRecord& record, const std::string& path) {
    lumo2d::FileUtils* files = lumo2d::FileUtils::getInstance();
    ssize_t size = 0;
    // Declared before the loader, so the loader lets go of the bytes before they are freed.
    std::unique_ptr<unsigned char, decltype(&std::free)> bytes(
        files->getFileData(files->fullPathForFilename(path), "rb", &size), &std::free);
    // A failed read, an empty file and a file whose first byte is zero are all turned away before
    // the loader parses anything.
    if (bytes == nullptr || size <= 0 || bytes.get()[0] == 0) {
        return false;
    }
    UibLoader loader;
    if (!loader.loadBuffer(bytes.get(), static_cast<size_t>(size))) {
        return false;
    }
    const UibNode* root = loader.getRootNode();
    if (root == nullptr || root->getType(&loader) != UibNode::kObject) {
        return false;
    }
    // Walks the root's children for "armature_data" and takes the name of its first element only.
    // The loops do not stop at a match: each further armature built replaces the one kept before,
    // and made stays true once one has succeeded.
    bool made = false;
    const UibNode* children = root->getChildArray(&loader);
    for (int i = 0; children != nullptr && i < root->getChildNum(); ++i) {
        const UibNode& child = children[i];
        const char* childName = child.getName(&loader);
        if (childName == nullptr || std::strcmp(childName, "armature_data") != 0 || child.getChildNum() == 0) {
            continue;
        }
        const UibNode* armatures = child.getChildArray(&loader);
        const UibNode* fields = armatures == nullptr ? nullptr : armatures[0].getChildArray(&loader);
        for (int j = 0; fields != nullptr && j < armatures[0].getChildNum(); ++j) {
            const char* fieldName = fields[j].getName(&loader);
            const char* value = fields[j].getValue(&loader);
            // The value is checked for null before its first character is read, and an empty name
            // is skipped without trying to build.
            if (fieldName != nullptr && std::strcmp(fieldName, "name") == 0 && value != nullptr && *value != '\0' &&
                buildArmature(record, path, value)) {
                made = true;
            }
        }
    }
    return made;
}

bool ComRender::buildArmature(const ComponentRecord& record, const std::string& path, const std::string& armatureName) {
    // The export has to be registered with the manager first, since the armature is then created
    // by name alone.
    ArmatureDataManager::getInstance()->addArmatureFileInfo(path);
    Armature* armature = Armature::create(armatureName);
    if (!keep(armature)) {
        return false;
    }
    // Without a selected action the armature is kept but not started, and the build still counts
    // as a success.
    if (record.selectedActionName && armature->getAnimation() != nullptr) {
        armature->getAnimation()->play(*record.selectedActionName, -1, -1);
    }
    return true;
}

}  // namespace lumostudio
