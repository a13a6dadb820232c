/*
 * Turns texture-atlas property lists into named sprite frames and finds them again by name or
 * alias. The file overloads settle on a texture first, then hand the parsed dictionary to
 * addFrames, which reads the four layouts and reports how many of its names are held. That count
 * decides whether the plist is remembered and skipped next time. Adding a dictionary directly
 * leaves no such mark.
 */
#include "engine/2d/SpriteFrameCache.h"

#include "engine/base/Director.h"
#include "engine/base/GeometryStrings.h"
#include "engine/platform/FileUtils.h"
#include "engine/renderer/TextureCache.h"

#include <cstdlib>

namespace lumo2d {

namespace {

constexpr size_t kInitialCapacity = 20;

SpriteFrameCache* s_sharedSpriteFrameCache = nullptr;

// Some packers wrote untrimmed sizes negative; widened first, so that the smallest int has a size too.
float untrimmedLength(const Value& value) {
    return static_cast<float>(std::llabs(static_cast<long long>(value.asInt())));
}

// A missing cache and a file that does not load both come out as null, which the callers take as a
// reason to add nothing.
Texture2D* loadTexture(const std::string& path) {
    TextureCache* textures = Director::getInstance()->getTextureCache();
    return textures == nullptr ? nullptr : textures->addImage(path);
}

}  // namespace

SpriteFrameCache* SpriteFrameCache::getInstance() {
    if (s_sharedSpriteFrameCache == nullptr) {
        s_sharedSpriteFrameCache = new SpriteFrameCache();
    }
    return s_sharedSpriteFrameCache;
}

void SpriteFrameCache::destroyInstance() {
    SpriteFrameCache* cache = s_sharedSpriteFrameCache;
    // Cleared before the release, so a getInstance call made during destruction cannot return the
    // dying object.
    s_sharedSpriteFrameCache = nullptr;
    if (cache != nullptr) {
        cache->release();
    }
}

SpriteFrameCache::SpriteFrameCache() {
    m_spriteFrames.reserve(kInitialCapacity);
    // Set before reserve, which works out its bucket count from the load factor.
    m_spriteFramesAliases.max_load_factor(1.0f);
    m_spriteFramesAliases.reserve(kInitialCapacity);
}

SpriteFrameCache::~SpriteFrameCache() = default;

ValueMap SpriteFrameCache::readPlist(const std::string& plist) {
    FileUtils* files = FileUtils::getInstance();
    return files == nullptr ? ValueMap() : files->getValueMapFromFile(files->fullPathForFilename(plist));
}

void SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist) {
    if (m_loadedFileNames.count(plist) != 0) {
        return;
    }
    // Read before the texture is known, because the metadata may name it; the same dictionary then
    // serves for the frames, so the file is parsed once.
    const ValueMap dictionary = readPlist(plist);
    const std::string textureFileName =
        valueForKey(valueForKey(dictionary, "metadata").asValueMap(), "textureFileName").asString();
    std::string texturePath;
    if (!textureFileName.empty()) {
        FileUtils* files = FileUtils::getInstance();
        texturePath = files == nullptr ? "" : files->fullPathFromRelativeFile(textureFileName, plist);
    } else {
        const size_t dot = plist.rfind('.');
        if (dot == std::string::npos) {
            return;  // no name to give the texture
        }
        // Only the last extension is replaced: "ui/hero.plist" gives "ui/hero.png".
        texturePath = plist.substr(0, dot) + ".png";
    }
    if (Texture2D* texture = loadTexture(texturePath)) {
        addFramesOfFile(plist, dictionary, texture);
    }
}

void SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist, const std::string& textureFileName) {
    // The texture is requested before the plist is checked, so even a plist already read sends its
    // texture name to the cache again.
    if (Texture2D* texture = loadTexture(textureFileName)) {
        addSpriteFramesWithFile(plist, texture);
    }
}

void SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist, Texture2D* texture) {
    if (m_loadedFileNames.count(plist) == 0) {
        addFramesOfFile(plist, readPlist(plist), texture);
    }
}

void SpriteFrameCache::addFramesOfFile(const std::string& plist, const ValueMap& dictionary, Texture2D* texture) {
    // A plist that gave nothing stays unmarked, so a later call can try it again.
    if (addFrames(dictionary, texture) > 0) {
        m_loadedFileNames.insert(plist);
    }
}

void SpriteFrameCache::addSpriteFramesWithDictionary(const ValueMap& dictionary, Texture2D* texture) {
    addFrames(dictionary, texture);
}

size_t SpriteFrameCache::addFrames(const ValueMap& dictionary, Texture2D* texture) {
    const ValueMap& frames = valueForKey(dictionary, "frames").asValueMap();
    const int format = valueForKey(valueForKey(dictionary, "metadata").asValueMap(), "format").asInt();
    if (format < 0 || format > 3) {
        return 0;
    }
    size_t held = 0;
    for (const auto& [name, entry] : frames) {
        if (entry.getType() != Value::Type::MAP) {
            continue;
        }
        // Counted before the duplicate test, so a plist whose names are all taken already still
        // counts as read and is not parsed on every call.
        ++held;
        // Skipping here also skips the entry's aliases, which are recorded only along with a new
        // frame.
        if (m_spriteFrames.at(name) != nullptr) {
            continue;  // the first frame of a name stays
        }
        const ValueMap& frame = entry.asValueMap();
        auto text = [&frame](const char* key) { return valueForKey(frame, key).asString(); };
        Rect rect;
        bool rotated = false;
        Vec2 offset;
        Size untrimmedSize;
        // Format 0 spells out each number under its own key. Formats 1 and 2 pack them into
        // strings, and only 2 can mark a frame as rotated. Format 3 uses other key names and adds
        // aliases.
        if (format == 0) {
            auto number = [&frame](const char* key) { return valueForKey(frame, key).asFloat(); };
            rect = Rect(number("x"), number("y"), number("width"), number("height"));
            offset = Vec2(number("offsetX"), number("offsetY"));
            untrimmedSize = Size(untrimmedLength(valueForKey(frame, "originalWidth")),
                                 untrimmedLength(valueForKey(frame, "originalHeight")));
        } else if (format == 1 || format == 2) {
            rect = rectFromString(text("frame"));
            rotated = format == 2 && valueForKey(frame, "rotated").asBool();
            offset = pointFromString(text("offset"));
            untrimmedSize = sizeFromString(text("sourceSize"));
        } else {
            for (const Value& alias : valueForKey(frame, "aliases").asValueVector()) {
                // Assignment replaces an earlier target, so for aliases the last one read wins,
                // unlike for frames.
                m_spriteFramesAliases[alias.asString()] = Value(name);
            }
            const Size spriteSize = sizeFromString(text("spriteSize"));
            const Rect textureRect = rectFromString(text("textureRect"));
            // Only the origin comes from textureRect; the size is spriteSize. A textureRect at
            // 10,20 of 32 by 64 with a spriteSize of 64 by 32 gives 10,20 of 64 by 32.
            rect = Rect(textureRect.origin.x, textureRect.origin.y, spriteSize.width, spriteSize.height);
            rotated = valueForKey(frame, "textureRotated").asBool();
            offset = pointFromString(text("spriteOffset"));
            untrimmedSize = sizeFromString(text("spriteSourceSize"));
        }
        m_spriteFrames.insert(name, SpriteFrame::createWithTexture(texture, rect, rotated, offset, untrimmedSize));
    }
    return held;
}

// A real frame hides an alias of the same name. Aliases are followed one step only, so an alias
// that names another alias finds nothing. An alias left over after its frame was removed gives
// null.
SpriteFrame* SpriteFrameCache::getSpriteFrameByName(const std::string& name) const {
    if (SpriteFrame* frame = m_spriteFrames.at(name)) {
        return frame;
    }
    const std::string frameName = valueForKey(m_spriteFramesAliases, name).asString();
    return frameName.empty() ? nullptr : m_spriteFrames.at(frameName);
}

void SpriteFrameCache::removeSpriteFramesFromFile(const std::string& plist) {
    // The file is read again to learn the names, since the cache does not record which plist a
    // frame came from. If it yields nothing, the frames and the read mark both stay.
    const ValueMap dictionary = readPlist(plist);
    if (dictionary.empty()) {
        return;
    }
    removeSpriteFramesFromDictionary(dictionary);
    m_loadedFileNames.erase(plist);
}

void SpriteFrameCache::removeSpriteFramesFromDictionary(const ValueMap& dictionary) {
    for (const auto& entry : valueForKey(dictionary, "frames").asValueMap()) {
        // Erases by name alone, so a frame that another plist stored under the same name goes too.
        m_spriteFrames.erase(entry.first);
    }
}

}  // namespace lumo2d
