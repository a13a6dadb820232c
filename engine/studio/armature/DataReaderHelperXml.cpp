// The XML form of armature files: armatures of bones and displays, animations of movements whose
// tracks hold key frames, and the sprite sheet's sub-textures with their contours.

#include "engine/studio/ReaderHelpers.h"
#include "engine/studio/armature/AnimationData.h"
#include "engine/studio/armature/ArmatureData.h"
#include "engine/studio/armature/ArmatureDataManager.h"
#include "engine/studio/armature/ContourData.h"
#include "engine/studio/armature/DataReaderHelper.h"
#include "engine/studio/armature/TextureData.h"
#include "engine/studio/armature/TransformMath.h"

#include <tinyxml2.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <numbers>
#include <vector>

namespace lumostudio {

using tinyxml2::XMLElement;

namespace {

// Parses an XML armature file and registers its armatures, animations and textures with
// ArmatureDataManager. Armatures come first because an animation looks up the armature of the same
// name to learn each bone's parent. That parent's track is then walked alongside the bone's own,
// so that each key frame can be expressed relative to the parent frame covering its start. Angles
// are converted from degrees to radians and y values are flipped on the way in. Absent attributes
// mostly leave the constructed defaults in place.
constexpr float kDegreesToRadians = 0.017453292f;
// From this tool version on, positions and pivots are read from the attributes prefixed with
// "lumo2d_"; below it, from the short names.
constexpr float kNewNamesVersion = 2.0f;

// Each leaves value alone when the attribute is absent or does not parse.
bool queryFloatAttribute(const XMLElement* element, const char* name, float& value) {
    return element->QueryFloatAttribute(name, &value) == tinyxml2::XML_SUCCESS;
}

bool queryIntAttribute(const XMLElement* element, const char* name, int& value) {
    return element->QueryIntAttribute(name, &value) == tinyxml2::XML_SUCCESS;
}

bool queryBoolAttribute(const XMLElement* element, const char* name, bool& value) {
    return element->QueryBoolAttribute(name, &value) == tinyxml2::XML_SUCCESS;
}

// "twE": "NaN" is linear, 2 is stored as 3.
void queryTweenEasing(const XMLElement* element, int& tweenEasing) {
    const char* text = element->Attribute("twE");
    if (text == nullptr) {
        return;
    }
    // Tested before the integer query, which would fail on this text and leave the old easing in
    // place.
    if (std::strcmp(text, "NaN") == 0) {
        tweenEasing = 0;
        return;
    }
    int value = 0;
    if (queryIntAttribute(element, "twE", value)) {
        tweenEasing = value == 2 ? 3 : value;
    }
}

const char* positionName(const LoadContext& context, const char* oldName, const char* newName) {
    return context.toolVersion >= kNewNamesVersion ? newName : oldName;
}

// Adds in long long and clamps to the int range, because overflow of a signed int is undefined.
// Frame lengths come straight from the file, so INT_MAX plus 1 has to stay at INT_MAX.
int saturatingAdd(int total, int step) {
    return static_cast<int>(std::clamp(static_cast<long long>(total) + step, static_cast<long long>(INT_MIN),
                                       static_cast<long long>(INT_MAX)));
}

// A colour channel from its percentage and offset; untouched when the frame gives neither.
void readColorChannel(const XMLElement* colorXML, const char* offsetName, const char* multiplierName, int& channel) {
    int offset = 0;
    int multiplier = 0;
    const bool hasOffset = queryIntAttribute(colorXML, offsetName, offset);
    const bool hasMultiplier = queryIntAttribute(colorXML, multiplierName, multiplier);
    if (hasOffset || hasMultiplier) {
        // The multiplier is a percentage of 255 and the offset is added on top: 50 with an offset
        // of 10 gives about 137.5, stored as 137. If only one of the two is present, the other
        // counts as 0.
        channel = ReaderHelpers::truncateToInt(2.55 * multiplier + offset);
    }
}

void readColorTransform(const XMLElement* colorXML, FrameData& frame) {
    readColorChannel(colorXML, "a", "aM", frame.a);
    readColorChannel(colorXML, "r", "rM", frame.r);
    readColorChannel(colorXML, "g", "gM", frame.g);
    int blue = 100;
    int blueMultiplier = 0;
    queryIntAttribute(colorXML, "b", blue);
    queryIntAttribute(colorXML, "bM", blueMultiplier);
    frame.b = ReaderHelpers::truncateToInt(2.55 * blueMultiplier + blue);
    frame.useColorInfo = true;
}

// Maps the file's blend mode to a source and destination factor. Modes without a case of their own
// share the default pair.
lumo2d::BlendFunc blendFuncOf(int mode) {
    switch (mode) {
        case 0:
            return {GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA};
        case 3:
            return {GL_DST_COLOR, GL_ONE_MINUS_SRC_ALPHA};
        case 5:
            return {GL_ONE, GL_ONE_MINUS_SRC_COLOR};
        case 8:
            return {GL_SRC_ALPHA, GL_ONE};
        default:
            return {GL_ONE, GL_ONE_MINUS_SRC_ALPHA};
    }
}

// Collects the direct children of that name in document order. The pointers belong to the XML
// document and are valid only while it exists; the parent must not be null.
std::vector<const XMLElement*> childElements(const XMLElement* parent, const char* name) {
    std::vector<const XMLElement*> children;
    for (const XMLElement* child = parent->FirstChildElement(name); child != nullptr;
         child = child->NextSiblingElement(name)) {
        children.push_back(child);
    }
    return children;
}

}  // namespace

// Moves previous by one full turn when it lies more than half a turn from current, so a tween
// between them takes the shorter way. With previous 0.1 and current 6.0 the difference is 5.9, so
// previous becomes about 6.383. At most one turn is applied, and current is never changed.
void DataReaderHelper::unwrapTurn(float& previous, float current) {
    const double difference = current - previous;
    if (difference < -std::numbers::pi || difference > std::numbers::pi) {
        previous = static_cast<float>(previous + (difference < 0 ? -2.0 * std::numbers::pi : 2.0 * std::numbers::pi));
    }
}

// Reads the three sections in a fixed order and skips any that is missing. If the text does not
// parse, nothing is registered.
void DataReaderHelper::addDataFromXml(const std::string& content, LoadContext& context) {
    tinyxml2::XMLDocument document(true, tinyxml2::PRESERVE_WHITESPACE);
    if (document.Parse(content.c_str()) != tinyxml2::XML_SUCCESS) {
        return;
    }
    const XMLElement* root = document.RootElement();
    if (root == nullptr) {
        return;
    }
    // Read before any section, because positionName picks the attribute names from it. A root
    // without a version leaves the context's value in force.
    queryFloatAttribute(root, "version", context.toolVersion);

    ArmatureDataManager* manager = ArmatureDataManager::getInstance();
    if (const XMLElement* armatures = root->FirstChildElement("armatures")) {
        for (const XMLElement* armatureXML : childElements(armatures, "armature")) {
            // The reader returns null for an element without a name, which could not be
            // registered. Otherwise it hands over a reference that is released once the manager
            // has been given the object.
            if (ArmatureData* armatureData = readArmatureData(armatureXML)) {
                manager->addArmatureData(armatureData->name, armatureData, context.filename);
                armatureData->release();
            }
        }
    }
    // Has to follow the armatures, since readAnimationData asks the manager for them by name.
    if (const XMLElement* animations = root->FirstChildElement("animations")) {
        for (const XMLElement* animationXML : childElements(animations, "animation")) {
            if (AnimationData* animationData = readAnimationData(animationXML, context)) {
                manager->addAnimationData(animationData->name, animationData, context.filename);
                animationData->release();
            }
        }
    }
    if (const XMLElement* atlas = root->FirstChildElement("TextureAtlas")) {
        for (const XMLElement* textureXML : childElements(atlas, "SubTexture")) {
            TextureData* textureData = readTextureData(textureXML, context);
            manager->addTextureData(textureData->name, textureData, context.filename);
            textureData->release();
        }
    }
}

// The name is checked before anything is allocated, so the null return leaves nothing to release.
// Bones without a name are dropped in the same way.
ArmatureData* DataReaderHelper::readArmatureData(const XMLElement* armatureXML) {
    const char* name = armatureXML->Attribute("name");
    if (name == nullptr) {
        return nullptr;
    }
    auto* armatureData = new ArmatureData();
    armatureData->init();
    armatureData->name = name;
    for (const XMLElement* boneXML : childElements(armatureXML, "b")) {
        if (BoneData* boneData = readBoneData(boneXML)) {
            armatureData->addBoneData(boneData);
            boneData->release();
        }
    }
    return armatureData;
}

// Takes only the name, parent, z order and displays from the element. The parent name matters
// later, when readMovementData uses it to find the parent's track.
BoneData* DataReaderHelper::readBoneData(const XMLElement* boneXML) {
    const char* name = boneXML->Attribute("name");
    if (name == nullptr) {
        return nullptr;
    }
    auto* boneData = new BoneData();
    boneData->init();
    boneData->name = name;
    if (const char* parentName = boneXML->Attribute("parent")) {
        boneData->parentName = parentName;
    }
    queryIntAttribute(boneXML, "z", boneData->zOrder);
    for (const XMLElement* displayXML : childElements(boneXML, "d")) {
        DisplayData* displayData = readDisplayData(displayXML);
        boneData->addDisplayData(displayData);
        displayData->release();
    }
    return boneData;
}

DisplayData* DataReaderHelper::readDisplayData(const XMLElement* displayXML) {
    int isArmature = 0;
    DisplayData* displayData = nullptr;
    // An absent, unreadable or zero isArmature gives a sprite. The query stands first so that the
    // value is tested only after it was read.
    if (queryIntAttribute(displayXML, "isArmature", isArmature) && isArmature != 0) {
        displayData = new ArmatureDisplayData();
    } else {
        displayData = new SpriteDisplayData();
    }
    if (const char* name = displayXML->Attribute("name")) {
        displayData->displayName = name;
    }
    return displayData;
}

AnimationData* DataReaderHelper::readAnimationData(const XMLElement* animationXML, LoadContext& context) {
    const char* name = animationXML->Attribute("name");
    if (name == nullptr) {
        return nullptr;
    }
    auto* animationData = new AnimationData();
    animationData->name = name;
    // The animation and its armature are matched by having the same name. Without a match the
    // movements are still read, but their frames are not made relative to a parent.
    const ArmatureData* armatureData = ArmatureDataManager::getInstance()->getArmatureData(name);
    for (const XMLElement* movementXML : childElements(animationXML, "mov")) {
        if (MovementData* movementData = readMovementData(movementXML, armatureData, context)) {
            animationData->addMovement(movementData);
            movementData->release();
        }
    }
    return animationData;
}

// Reads one movement and pairs each bone's track with the track of its parent bone in the same
// movement. The armature may be null; it serves only to find the parent's name.
MovementData* DataReaderHelper::readMovementData(const XMLElement* movementXML, const ArmatureData* armatureData,
                                                 LoadContext& context) {
    const char* name = movementXML->Attribute("name");
    if (name == nullptr) {
        return nullptr;
    }
    auto* movementData = new MovementData();
    movementData->name = name;
    queryIntAttribute(movementXML, "dr", movementData->duration);
    queryIntAttribute(movementXML, "to", movementData->durationTo);
    queryIntAttribute(movementXML, "drTW", movementData->durationTween);
    int loop = 0;
    // The flag is changed only if the attribute is present, so a movement without "lp" keeps its
    // constructed loop setting.
    if (queryIntAttribute(movementXML, "lp", loop)) {
        movementData->loop = loop != 0;
    }
    queryTweenEasing(movementXML, movementData->tweenEasing);

    const std::vector<const XMLElement*> trackXMLs = childElements(movementXML, "b");
    for (const XMLElement* trackXML : trackXMLs) {
        const char* boneName = trackXML->Attribute("name");
        // The first track for a bone wins; a later one with the same name is skipped, as is a
        // track with no name.
        if (boneName == nullptr || movementData->getMovementBoneData(boneName) != nullptr) {
            continue;
        }
        const BoneData* boneData = armatureData == nullptr ? nullptr : armatureData->getBoneData(boneName);
        const XMLElement* parentXML = nullptr;
        if (boneData != nullptr && !boneData->parentName.empty()) {
            auto parent = std::find_if(trackXMLs.begin(), trackXMLs.end(), [&](const XMLElement* candidate) {
                // Attribute with a second argument returns the value only if it equals that
                // argument, so this finds the first track named after the parent bone.
                return candidate->Attribute("name", boneData->parentName.c_str()) != nullptr;
            });
            // The parent bone may have no track in this movement. The child's frames are then left
            // as the file gives them.
            parentXML = parent == trackXMLs.end() ? nullptr : *parent;
        }
        MovementBoneData* track = readMovementBoneData(trackXML, parentXML, context);
        movementData->addMovementBoneData(track);
        track->release();
    }
    return movementData;
}

// Lays the frames end to end to get their start indices while following the parent's frames on the
// same timeline. It then unwraps the angles and adds the closing frame. A null parent element
// means that no frame is converted.
MovementBoneData* DataReaderHelper::readMovementBoneData(const XMLElement* movBoneXml,
                                                         const XMLElement* parentMovBoneXml, LoadContext& context) {
    auto* track = new MovementBoneData();
    track->init();
    if (const char* name = movBoneXml->Attribute("name")) {
        track->name = name;
    }
    queryFloatAttribute(movBoneXml, "sc", track->scale);
    if (queryFloatAttribute(movBoneXml, "dl", track->delay) && track->delay > 0.0f) {
        // A positive delay is stored one lower, so 1 becomes 0, while 0 stays 0.
        track->delay -= 1.0f;
    }

    const std::vector<const XMLElement*> parentFrames =
        parentMovBoneXml == nullptr ? std::vector<const XMLElement*>() : childElements(parentMovBoneXml, "f");
    int totalDuration = 0;
    int parentTotalDuration = 0;
    int currentDuration = 0;  // of the current parent frame
    size_t parentIndex = 0;
    const XMLElement* parentFrame = nullptr;

    for (const XMLElement* frameXML : childElements(movBoneXml, "f")) {
        if (parentMovBoneXml != nullptr) {
            // Advance to the parent frame that covers this frame's start.
            while (parentIndex < parentFrames.size() &&
                   (parentFrame == nullptr || totalDuration < parentTotalDuration ||
                    totalDuration >= saturatingAdd(parentTotalDuration, currentDuration))) {
                // With parent frames of length 5 and 5 and child frames starting at 0, 3 and 7,
                // the first two use parent frame 0, and the third moves on to frame 1, which
                // covers 5 to 9. Once the parent's frames run out, the last one stays in use.
                parentFrame = parentFrames[parentIndex];
                // Adds the length of the frame being left, so it must run before the query below
                // replaces currentDuration. On the first pass that length is 0 and the first
                // parent frame starts at 0.
                parentTotalDuration = saturatingAdd(parentTotalDuration, currentDuration);
                queryIntAttribute(parentFrame, "dr", currentDuration);
                ++parentIndex;
            }
        }
        FrameData* frameData = readFrameData(frameXML, parentFrame, context);
        track->addFrameData(frameData);
        frameData->release();

        // Records the start before the frame's own length is added: lengths 3, 4 and 3 give the
        // indices 0, 3 and 7. The frame was released above, so the track must already hold a
        // reference of its own.
        frameData->frameIndex = totalDuration;
        totalDuration = saturatingAdd(totalDuration, frameData->duration);
        track->duration = static_cast<float>(totalDuration);
    }

    // Neighbouring key frames turn the short way round.
    for (size_t j = track->frames.size(); j-- > 1;) {
        unwrapTurn(track->frames[j - 1]->skewX, track->frames[j]->skewX);
        unwrapTurn(track->frames[j - 1]->skewY, track->frames[j]->skewY);
    }

    // The track holds its last key frame again at its end; an empty track stays empty.
    if (!track->frames.empty()) {
        auto* endFrame = new FrameData();
        // The last frame is looked up before the copy is appended; afterwards the same expression
        // would name endFrame itself.
        endFrame->copy(*track->frames[track->frames.size() - 1]);
        endFrame->frameIndex = ReaderHelpers::truncateToInt(track->duration);
        track->addFrameData(endFrame);
        endFrame->release();
    }
    return track;
}

// Converts one key frame to the engine's conventions and, if a parent frame is given, makes it
// relative to that. Both frames are converted in the same way first, so a change to units or signs
// here has to be made in both places.
FrameData* DataReaderHelper::readFrameData(const XMLElement* frameXML, const XMLElement* parentFrameXml,
                                           LoadContext& context) {
    auto* frameData = new FrameData();
    if (const char* text = frameXML->Attribute("mov")) {
        frameData->movementName = text;
    }
    if (const char* text = frameXML->Attribute("evt")) {
        frameData->eventName = text;
    }
    if (const char* text = frameXML->Attribute("sd")) {
        frameData->soundName = text;
    }
    if (const char* text = frameXML->Attribute("sdE")) {
        frameData->soundEffectName = text;
    }
    queryBoolAttribute(frameXML, "tweenFrame", frameData->tweenFrame);

    const char* xName = positionName(context, "x", "lumo2d_x");
    const char* yName = positionName(context, "y", "lumo2d_y");
    queryFloatAttribute(frameXML, xName, frameData->x);
    if (queryFloatAttribute(frameXML, yName, frameData->y)) {
        // Flipped only when the attribute was read, so a default is not touched.
        frameData->y = -frameData->y;
    }
    queryFloatAttribute(frameXML, "cX", frameData->scaleX);
    queryFloatAttribute(frameXML, "cY", frameData->scaleY);
    float degrees = 0.0f;
    if (queryFloatAttribute(frameXML, "kX", degrees)) {
        frameData->skewX = degrees * kDegreesToRadians;
    }
    if (queryFloatAttribute(frameXML, "kY", degrees)) {
        // kY changes sign as well as unit, while kX changes only its unit: 90 in both gives a
        // skewX of about 1.571 and a skewY of about -1.571.
        frameData->skewY = degrees * -kDegreesToRadians;
    }
    queryIntAttribute(frameXML, "dr", frameData->duration);
    queryIntAttribute(frameXML, "dI", frameData->displayIndex);
    queryIntAttribute(frameXML, "z", frameData->zOrder);
    queryFloatAttribute(frameXML, "twR", frameData->tweenRotate);
    int blendMode = 0;
    // Without "bd" the frame keeps its constructed blend function, which need not be the default
    // case of blendFuncOf.
    if (queryIntAttribute(frameXML, "bd", blendMode)) {
        frameData->blendFunc = blendFuncOf(blendMode);
    }
    queryTweenEasing(frameXML, frameData->tweenEasing);

    if (const XMLElement* colorXML = frameXML->FirstChildElement("colorTransform")) {
        readColorTransform(colorXML, *frameData);
    }

    if (parentFrameXml != nullptr) {
        // Holds just the position and skew of the parent frame. Its scale attributes are not read,
        // so the scale stays at the BaseData default.
        BaseData parent;
        queryFloatAttribute(parentFrameXml, xName, parent.x);
        if (queryFloatAttribute(parentFrameXml, yName, parent.y)) {
            parent.y = -parent.y;
        }
        if (queryFloatAttribute(parentFrameXml, "kX", degrees)) {
            parent.skewX = degrees * kDegreesToRadians;
        }
        if (queryFloatAttribute(parentFrameXml, "kY", degrees)) {
            parent.skewY = degrees * -kDegreesToRadians;
        }
        // Runs last because it needs the frame's own position and skew in final units, with the
        // same flipped y as the parent's.
        TransformMath::relativeToParent(*frameData, parent);
    }
    return frameData;
}

// The file gives the pivot in the same units as the size, with y measured from the opposite edge.
// A pivot of 50, 25 in a 200 by 100 texture becomes 0.25 and 0.75.
TextureData* DataReaderHelper::readTextureData(const XMLElement* textureXML, LoadContext& context) {
    auto* textureData = new TextureData();
    textureData->init();
    if (const char* name = textureXML->Attribute("name")) {
        textureData->name = name;
    }
    float pivotX = 0.0f;
    float pivotY = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
    const bool hasPivotX = queryFloatAttribute(textureXML, positionName(context, "pX", "lumo2d_pX"), pivotX);
    const bool hasPivotY = queryFloatAttribute(textureXML, positionName(context, "pY", "lumo2d_pY"), pivotY);
    queryFloatAttribute(textureXML, "width", width);
    queryFloatAttribute(textureXML, "height", height);
    // Without a pivot or a size the pivot stays in the middle.
    if (hasPivotX && width != 0.0f) {
        textureData->pivotX = pivotX / width;
    }
    if (hasPivotY && height != 0.0f) {
        textureData->pivotY = (height - pivotY) / height;
    }
    for (const XMLElement* contourXML : childElements(textureXML, "con")) {
        ContourData* contourData = readContourData(contourXML);
        textureData->addContourData(contourData);
        contourData->release();
    }
    return textureData;
}

ContourData* DataReaderHelper::readContourData(const XMLElement* contourXML) {
    auto* contourData = new ContourData();
    contourData->init();
    for (const XMLElement* vertexXML : childElements(contourXML, "con_vt")) {
        float x = 0.0f;
        float y = 0.0f;
        queryFloatAttribute(vertexXML, "x", x);
        queryFloatAttribute(vertexXML, "y", y);
        // Vertices keep their file order but have y negated, which by itself reverses the winding.
        // A coordinate that is missing counts as 0.
        contourData->addVertex({x, -y});
    }
    return contourData;
}

}  // namespace lumostudio
