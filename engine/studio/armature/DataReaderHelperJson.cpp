// The JSON form of armature files (".json", ".ExportJson"): the editor's current export, angles in
// radians, positions scaled by the file's content scale, layouts changing with each armature's
// data version.

#include "engine/studio/JsonValueReader.h"
#include "engine/studio/ReaderHelpers.h"
#include "engine/studio/armature/AnimationData.h"
#include "engine/studio/armature/ArmatureData.h"
#include "engine/studio/armature/ArmatureDataManager.h"
#include "engine/studio/armature/ContourData.h"
#include "engine/studio/armature/DataReaderHelper.h"
#include "engine/studio/armature/TextureData.h"

#include <cstring>

namespace lumostudio {

namespace {

// Turns the text of a JSON armature file into armature, animation and texture objects and
// registers them with ArmatureDataManager under the file's name. addDataFromJson drives the work,
// and each reader builds one object, calls the reader for its children and returns an object whose
// reference the caller must release. The LoadContext carries state down the calls: the content
// scale is set once per document and the data version by each armature. Armatures therefore have
// to be read before animations, whose frames are laid out according to that version.
constexpr int kDefaultBlendSource = 0x0302;
constexpr int kDefaultBlendDestination = 0x0303;

const JsonValueReader& jsonReader() {
    return *JsonValueReader::getInstance();
}

// Turns a null result into an empty string, because constructing std::string from a null pointer
// is undefined.
std::string jsonString(const rapidjson::Value& json, const char* name) {
    const char* text = jsonReader().getStringValue(json, name);
    return text == nullptr ? std::string() : std::string(text);
}

}  // namespace

// Registers armatures, then animations, then textures, and loads sprite sheets last and only when
// the manager asks for it. The order matters for the first two, since reading an armature sets the
// data version that the frame readers test.
void DataReaderHelper::addDataFromJson(const std::string& content, LoadContext& context) {
    const char* text = content.c_str();
    // The length is counted up to the first NUL byte, so content after an embedded NUL is ignored.
    size_t length = std::strlen(text);
    // Skips a UTF-8 byte order mark, which is not part of the JSON grammar. Checking the length
    // first keeps memcmp within the text.
    if (length >= 3 && std::memcmp(text, "\xEF\xBB\xBF", 3) == 0) {
        text += 3;
        length -= 3;
    }
    rapidjson::Document document;
    if (!JsonValueReader::parse(document, text, length)) {
        // After a failed parse the document is reset to null, so the reads below work on a defined
        // value and not on whatever the parser left behind.
        document.SetNull();
    }
    const JsonValueReader& reader = jsonReader();
    // Must be set before any bone, skin or frame is read, because their positions are multiplied
    // by it as they are read.
    context.contentScale = reader.getFloatValue(document, "content_scale", 1.0f);

    ArmatureDataManager* manager = ArmatureDataManager::getInstance();
    const int armatureCount = reader.getArrayCount(document, "armature_data");
    for (int i = 0; i < armatureCount; ++i) {
        ArmatureData* armatureData =
            readArmatureData(reader.getDictionaryFromArray(document, "armature_data", i), context);
        manager->addArmatureData(armatureData->name, armatureData, context.filename);
        // Gives up the reference that came from readArmatureData. The name is read from the object
        // in the call above, so the release has to come after it.
        armatureData->release();
    }
    // Animations carry no version of their own here. Their frames are read with the dataVersion
    // that the last armature left in the context, or with the context's starting value if the file
    // has no armatures.
    const int animationCount = reader.getArrayCount(document, "animation_data");
    for (int i = 0; i < animationCount; ++i) {
        AnimationData* animationData =
            readAnimationData(reader.getDictionaryFromArray(document, "animation_data", i), context);
        manager->addAnimationData(animationData->name, animationData, context.filename);
        animationData->release();
    }
    const int textureCount = reader.getArrayCount(document, "texture_data");
    for (int i = 0; i < textureCount; ++i) {
        TextureData* textureData = readTextureData(reader.getDictionaryFromArray(document, "texture_data", i));
        manager->addTextureData(textureData->name, textureData, context.filename);
        textureData->release();
    }

    if (!manager->isAutoLoadSpriteFile()) {
        return;
    }
    const int sheetCount = reader.getArrayCount(document, "config_file_path");
    for (int i = 0; i < sheetCount; ++i) {
        const char* entry = reader.getStringValueFromArray(document, "config_file_path", i, nullptr);
        // A null entry ends the list, so sheets listed after it are not loaded.
        if (entry == nullptr) {
            break;
        }
        addSpriteSheet(entry, context);
    }
}

// Derives both sheet files from one entry by replacing its extension: "hero.plist" and "hero.png"
// both give the name "hero", and from it hero.plist and hero.png. An entry without a dot is used
// whole.
void DataReaderHelper::addSpriteSheet(const std::string& entry, const LoadContext& context) {
    const size_t dot = entry.rfind('.');
    const std::string name = dot == std::string::npos ? entry : entry.substr(0, dot);
    const std::string plistPath = ReaderHelpers::resourcePath(context.baseDirectory, name + ".plist");
    const std::string imagePath = ReaderHelpers::resourcePath(context.baseDirectory, name + ".png");
    // The frames need both the plist and the image, so if either path comes back empty nothing is
    // registered for this entry.
    if (plistPath.empty() || imagePath.empty()) {
        return;
    }
    ArmatureDataManager::getInstance()->addSpriteFrameFromFile(plistPath, imagePath, context.filename);
}

// Builds one armature with its bones. Besides returning the object, it changes the shared context,
// and that change outlives the call.
ArmatureData* DataReaderHelper::readArmatureData(const rapidjson::Value& json, LoadContext& context) {
    const JsonValueReader& reader = jsonReader();
    auto* armatureData = new ArmatureData();
    armatureData->init();
    armatureData->name = jsonString(json, "name");
    armatureData->version = reader.getFloatValue(json, "version", 0.1f);
    // Has to precede the bone loop, because readBaseData compares this value with
    // kDataVersionColor to decide whether a bone has a colour object. An armature without a
    // version counts as 0.1.
    context.dataVersion = armatureData->version;
    const int boneCount = reader.getArrayCount(json, "bone_data");
    for (int i = 0; i < boneCount; ++i) {
        BoneData* boneData = readBoneData(reader.getDictionaryFromArray(json, "bone_data", i), context);
        armatureData->addBoneData(boneData);
        boneData->release();
    }
    return armatureData;
}

// Fills the transform through readBaseData, the same routine that frames use, then adds the bone's
// displays in file order.
BoneData* DataReaderHelper::readBoneData(const rapidjson::Value& json, LoadContext& context) {
    const JsonValueReader& reader = jsonReader();
    auto* boneData = new BoneData();
    boneData->init();
    readBaseData(json, *boneData, context);
    boneData->name = jsonString(json, "name");
    boneData->parentName = jsonString(json, "parent");
    const int displayCount = reader.getArrayCount(json, "display_data");
    for (int i = 0; i < displayCount; ++i) {
        DisplayData* displayData = readDisplayData(reader.getDictionaryFromArray(json, "display_data", i), context);
        boneData->addDisplayData(displayData);
        displayData->release();
    }
    return boneData;
}

// Reads the part that bones and frames have in common. Only the position depends on the content
// scale: x = 50 with a scale of 0.5 is stored as 25, while skew and scale factors are taken as
// written.
void DataReaderHelper::readBaseData(const rapidjson::Value& json, BaseData& node, const LoadContext& context) {
    const JsonValueReader& reader = jsonReader();
    node.x = reader.getFloatValue(json, "x") * context.contentScale;
    node.y = reader.getFloatValue(json, "y") * context.contentScale;
    node.zOrder = reader.getIntValue(json, "z");
    node.skewX = reader.getFloatValue(json, "kX");
    node.skewY = reader.getFloatValue(json, "kY");
    node.scaleX = reader.getFloatValue(json, "cX", 1.0f);
    node.scaleY = reader.getFloatValue(json, "cY", 1.0f);
    // Older files keep colours only in arrays, which a bone or frame object never is.
    if (context.dataVersion >= kDataVersionColor) {
        const rapidjson::Value& color = reader.getSubDictionary(json, "color");
        // Without a colour object the node keeps the colour and the useColorInfo flag it was
        // constructed with. With one, each missing channel counts as 255.
        if (color.IsObject()) {
            node.a = reader.getIntValue(color, "a", 255);
            node.r = reader.getIntValue(color, "r", 255);
            node.g = reader.getIntValue(color, "g", 255);
            node.b = reader.getIntValue(color, "b", 255);
            node.useColorInfo = true;
        }
    }
}

// Chooses the display class from displayType and returns an object for every value, so the caller
// can add the result without a null test. A missing type is read as 0, a sprite.
DisplayData* DataReaderHelper::readDisplayData(const rapidjson::Value& json, const LoadContext& context) {
    const JsonValueReader& reader = jsonReader();
    const int displayType = reader.getIntValue(json, "displayType", 0);
    switch (displayType) {
        case 0: {
            auto* sprite = new SpriteDisplayData();
            sprite->displayName = jsonString(json, "name");
            // Only the first skin entry is used. Without one, skinData stays as constructed.
            const rapidjson::Value& skin = reader.getDictionaryFromArray(json, "skin_data", 0);
            if (skin.IsObject()) {
                sprite->skinData.x = reader.getFloatValue(skin, "x") * context.contentScale;
                sprite->skinData.y = reader.getFloatValue(skin, "y") * context.contentScale;
                sprite->skinData.scaleX = reader.getFloatValue(skin, "cX", 1.0f);
                sprite->skinData.scaleY = reader.getFloatValue(skin, "cY", 1.0f);
                sprite->skinData.skewX = reader.getFloatValue(skin, "kX", 1.0f);
                sprite->skinData.skewY = reader.getFloatValue(skin, "kY", 1.0f);
            }
            return sprite;
        }
        case 1: {
            auto* armature = new ArmatureDisplayData();
            armature->displayName = jsonString(json, "name");
            return armature;
        }
        case 2: {
            auto* particle = new ParticleDisplayData();
            // A particle's name is a resolved resource path, unlike the plain names of sprites and
            // armatures. Without a plist it stays as constructed.
            if (const char* plist = reader.getStringValue(json, "plist")) {
                particle->displayName = ReaderHelpers::resourcePath(context.baseDirectory, plist);
            }
            return particle;
        }
        default: {
            auto* other = new SpriteDisplayData();
            // An unknown type is kept as a number on a sprite object, so the display still takes
            // up its position in the bone's list and the displays after it do not move down.
            other->displayType = displayType;
            return other;
        }
    }
}

AnimationData* DataReaderHelper::readAnimationData(const rapidjson::Value& json, LoadContext& context) {
    const JsonValueReader& reader = jsonReader();
    auto* animationData = new AnimationData();
    animationData->name = jsonString(json, "name");
    const int movementCount = reader.getArrayCount(json, "mov_data");
    for (int i = 0; i < movementCount; ++i) {
        MovementData* movementData = readMovementData(reader.getDictionaryFromArray(json, "mov_data", i), context);
        animationData->addMovement(movementData);
        movementData->release();
    }
    return animationData;
}

MovementData* DataReaderHelper::readMovementData(const rapidjson::Value& json, LoadContext& context) {
    const JsonValueReader& reader = jsonReader();
    auto* movementData = new MovementData();
    movementData->name = jsonString(json, "name");
    // HasMember may only be called on an object, so the type is tested first. The scale is read
    // only together with a duration; without "dr" both fields keep their constructed values.
    if (json.IsObject() && json.HasMember("dr")) {
        movementData->duration = reader.getIntValue(json, "dr");
        movementData->scale = reader.getFloatValue(json, "sc", 1.0f);
    }
    movementData->durationTo = reader.getIntValue(json, "to");
    movementData->durationTween = reader.getIntValue(json, "drTW");
    movementData->loop = reader.getBooleanValue(json, "lp", true);
    movementData->tweenEasing = reader.getIntValue(json, "twE");
    const int trackCount = reader.getArrayCount(json, "mov_bone_data");
    for (int i = 0; i < trackCount; ++i) {
        MovementBoneData* track =
            readMovementBoneData(reader.getDictionaryFromArray(json, "mov_bone_data", i), context);
        movementData->addMovementBoneData(track);
        track->release();
    }
    return movementData;
}

// Collects the frames one by one through addTrackFrame and then calls finishTrack, which needs the
// complete list because it compares neighbours and may repeat the last frame.
MovementBoneData* DataReaderHelper::readMovementBoneData(const rapidjson::Value& json, LoadContext& context) {
    const JsonValueReader& reader = jsonReader();
    auto* track = new MovementBoneData();
    track->init();
    track->delay = reader.getFloatValue(json, "dl");
    track->name = jsonString(json, "name");
    const int frameCount = reader.getArrayCount(json, "frame_data");
    for (int i = 0; i < frameCount; ++i) {
        addTrackFrame(*track, readFrameData(reader.getDictionaryFromArray(json, "frame_data", i), context), context);
    }
    finishTrack(*track, context);
    return track;
}

// Adds the frame and, for older data, derives its start from the lengths before it. Starting from
// a track duration of 0, frames of length 5 and 3 get the indices 0 and 5, and the duration ends
// at 8.
void DataReaderHelper::addTrackFrame(MovementBoneData& track, FrameData* frameData, const LoadContext& context) {
    track.addFrameData(frameData);
    // The frame is still written to after this release, so the track must hold its own reference
    // by now.
    frameData->release();
    if (context.dataVersion < kDataVersionFrameIndex) {
        // The index is taken before this frame's length is added, because it marks where the frame
        // starts.
        frameData->frameIndex = ReaderHelpers::truncateToInt(track.duration);
        track.duration += static_cast<float>(frameData->duration);
    }
}

void DataReaderHelper::finishTrack(MovementBoneData& track, const LoadContext& context) {
    if (context.dataVersion < kDataVersionRotationRange) {
        // Runs from the last pair to the first, so each frame is compared with a successor that is
        // already adjusted. For 3.0, -3.0, 3.0 the middle becomes 3.283 and the first stays 3.0;
        // going forwards would leave the first two more than half a turn apart. Tracks with fewer
        // than two frames skip the loop.
        for (size_t j = track.frames.size(); j-- > 1;) {
            unwrapTurn(track.frames[j - 1]->skewX, track.frames[j]->skewX);
            unwrapTurn(track.frames[j - 1]->skewY, track.frames[j]->skewY);
        }
    }
    // Frames with lengths end on a copy of the last one.
    if (context.dataVersion < kDataVersionFrameIndex && !track.frames.empty()) {
        auto* endFrame = new FrameData();
        endFrame->copy(*track.frames[track.frames.size() - 1]);
        // Set after the copy so that the end frame carries the track's full length and not the
        // start of the frame it repeats.
        endFrame->frameIndex = ReaderHelpers::truncateToInt(track.duration);
        track.addFrameData(endFrame);
        endFrame->release();
    }
}

// Reads one key frame in either layout: newer data states the frame's index, older data states its
// length, from which addTrackFrame later works out the index.
FrameData* DataReaderHelper::readFrameData(const rapidjson::Value& json, LoadContext& context) {
    const JsonValueReader& reader = jsonReader();
    auto* frameData = new FrameData();
    readBaseData(json, *frameData, context);
    frameData->tweenEasing = reader.getIntValue(json, "twE");
    frameData->displayIndex = reader.getIntValue(json, "dI");
    // Source and destination fall back separately, so a frame that gives only one of them gets the
    // default for the other.
    frameData->blendFunc.src = static_cast<GLenum>(reader.getIntValue(json, "bd_src", kDefaultBlendSource));
    frameData->blendFunc.dst = static_cast<GLenum>(reader.getIntValue(json, "bd_dst", kDefaultBlendDestination));
    frameData->tweenFrame = reader.getBooleanValue(json, "tweenFrame", true);
    frameData->eventName = jsonString(json, "evt");
    if (context.dataVersion >= kDataVersionFrameIndex) {
        frameData->frameIndex = reader.getIntValue(json, "fi");
    } else {
        // A missing length counts as 1, so such a frame still moves the following ones along.
        frameData->duration = reader.getIntValue(json, "dr", 1);
    }
    const int paramCount = reader.getArrayCount(json, "twEP");
    for (int i = 0; i < paramCount; ++i) {
        frameData->easingParams.push_back(reader.getFloatValueFromArray(json, "twEP", i, 0.0f));
    }
    // Equals the size of easingParams, since the loop pushes one value per array entry.
    frameData->easingParamCount = paramCount;
    return frameData;
}

// Width, height and pivot are taken as written, without the content scale. The pivot is not
// divided by the size, as it is in the XML reader.
TextureData* DataReaderHelper::readTextureData(const rapidjson::Value& json) {
    const JsonValueReader& reader = jsonReader();
    auto* textureData = new TextureData();
    textureData->init();
    textureData->name = jsonString(json, "name");
    textureData->width = reader.getFloatValue(json, "width");
    textureData->height = reader.getFloatValue(json, "height");
    textureData->pivotX = reader.getFloatValue(json, "pX");
    textureData->pivotY = reader.getFloatValue(json, "pY");
    const int contourCount = reader.getArrayCount(json, "contour_data");
    for (int i = 0; i < contourCount; ++i) {
        ContourData* contourData = readContourData(reader.getDictionaryFromArray(json, "contour_data", i));
        textureData->addContourData(contourData);
        contourData->release();
    }
    return textureData;
}

ContourData* DataReaderHelper::readContourData(const rapidjson::Value& json) {
    const JsonValueReader& reader = jsonReader();
    auto* contourData = new ContourData();
    contourData->init();
    // Adds the vertices from last to first, which reverses the winding: 0, 1, 2 in the file become
    // 2, 1, 0. The test reads i before lowering it, so the body sees count - 1 down to 0 and an
    // empty array is skipped.
    for (int i = reader.getArrayCount(json, "vertex"); i-- > 0;) {
        const rapidjson::Value& vertex = reader.getDictionaryFromArray(json, "vertex", i);
        contourData->addVertex({reader.getFloatValue(vertex, "x"), reader.getFloatValue(vertex, "y")});
    }
    return contourData;
}

}  // namespace lumostudio
