// The binary form of armature files (".uib"): the JSON tree in the binary UI container, every
// scalar kept as text. Most members are found by name in stored order, so a later duplicate wins;
// armature, display and vertex records are read by position, and one too short for its positions
// is skipped.

#include "engine/base/StringUtils.h"
#include "engine/studio/ReaderHelpers.h"
#include "engine/studio/UibLoader.h"
#include "engine/studio/UibNode.h"
#include "engine/studio/armature/AnimationData.h"
#include "engine/studio/armature/ArmatureData.h"
#include "engine/studio/armature/ArmatureDataManager.h"
#include "engine/studio/armature/ContourData.h"
#include "engine/studio/armature/DataReaderHelper.h"
#include "engine/studio/armature/TextureData.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <span>

namespace lumostudio {

namespace {

// A node without a child array gives an empty span, so callers can loop over any member without a
// null check. The span is a view of the node's array and copies nothing.
std::span<const UibNode> uibChildren(const UibNode* node, const UibLoader* loader) {
    const UibNode* first = node->getChildArray(loader);
    return first == nullptr ? std::span<const UibNode>() : std::span<const UibNode>(first, node->getChildNum());
}

// The match is exact and respects case, which keeps "cX" and "x" apart. A node without a name
// matches nothing.
bool uibNamed(const UibNode& node, const UibLoader* loader, const char* name) {
    const char* own = node.getName(loader);
    return own != nullptr && std::strcmp(own, name) == 0;
}

float uibFloat(const UibNode& node, const UibLoader* loader) {
    return static_cast<float>(lumo2d::utils::atof(node.getValue(loader)));
}

// The C library's atoi, saturating instead of overflowing.
int uibInt(const UibNode& node, const UibLoader* loader) {
    const char* text = node.getValue(loader);
    if (text == nullptr) {
        return 0;
    }
    // Parsing stops at the first character that is not a digit, so "12px" gives 12 and text
    // without a leading number gives 0. The clamp works on the wider type before the cast:
    // "3000000000" becomes 2147483647 instead of wrapping to a negative number.
    return static_cast<int>(
        std::clamp(std::strtoll(text, nullptr, 10), static_cast<long long>(INT_MIN), static_cast<long long>(INT_MAX)));
}

// Only the exact text "1" is true; "true", "01" and a missing value are all false.
bool uibBool(const UibNode& node, const UibLoader* loader) {
    const char* text = node.getValue(loader);
    return text != nullptr && std::strcmp(text, "1") == 0;
}

// Returns a copy, so the records filled from it hold no pointer into the loader, which is gone
// once addDataFromBinary returns.
std::string uibString(const UibNode& node, const UibLoader* loader) {
    const char* text = node.getValue(loader);
    return text == nullptr ? std::string() : std::string(text);
}

// Four members a, r, g, b in that order; any other count changes no channel.
void uibReadColor(const UibNode& color, const UibLoader* loader, BaseData& node) {
    const std::span<const UibNode> channels = uibChildren(&color, loader);
    // The channels are told apart by position alone, so a list of another length could not be
    // assigned reliably. Alpha comes first: 255, 10, 20, 30 sets a to 255 and b to 30.
    if (channels.size() == 4) {
        node.a = uibInt(channels[0], loader);
        node.r = uibInt(channels[1], loader);
        node.g = uibInt(channels[2], loader);
        node.b = uibInt(channels[3], loader);
    }
}

}  // namespace

// Walks the root's members twice: first to register the records, then to load the sprite sheets.
// The context carries the content scale and the data version from one member to the next, so
// changing the order of the first walk changes how later records are read.
void DataReaderHelper::addDataFromBinary(const std::string& content, LoadContext& context) {
    UibLoader loader;
    if (!loader.loadBuffer(reinterpret_cast<const unsigned char*>(content.data()), content.size())) {
        return;
    }
    const UibNode* root = loader.getRootNode();
    if (root == nullptr || root->getType(&loader) != UibNode::kObject) {
        return;
    }
    // Applies until a "content_scale" member is met. With a scale of 0.5 stored ahead of the
    // armatures, a bone's x of 40 is read as 20; stored after them, it leaves that x at 40 and
    // affects only the records that follow.
    context.contentScale = 1.0f;
    ArmatureDataManager* manager = ArmatureDataManager::getInstance();
    const std::span<const UibNode> members = uibChildren(root, &loader);
    for (const UibNode& member : members) {
        if (uibNamed(member, &loader, "content_scale")) {
            context.contentScale = uibFloat(member, &loader);
        } else if (uibNamed(member, &loader, "armature_data")) {
            for (const UibNode& element : uibChildren(&member, &loader)) {
                // This reader returns null for a record that is too short, hence the test. The
                // animation and texture readers below return a record in every case, so their
                // results are used directly.
                if (ArmatureData* armatureData = readArmatureData(&element, &loader, context)) {
                    manager->addArmatureData(armatureData->name, armatureData, context.filename);
                    // Gives up the count the reader returned the record with. It comes last
                    // because the call above still reads the name from the record.
                    armatureData->release();
                }
            }
        } else if (uibNamed(member, &loader, "animation_data")) {
            for (const UibNode& element : uibChildren(&member, &loader)) {
                AnimationData* animationData = readAnimationData(&element, &loader, context);
                manager->addAnimationData(animationData->name, animationData, context.filename);
                animationData->release();
            }
        } else if (uibNamed(member, &loader, "texture_data")) {
            for (const UibNode& element : uibChildren(&member, &loader)) {
                TextureData* textureData = readTextureData(&element, &loader);
                manager->addTextureData(textureData->name, textureData, context.filename);
                textureData->release();
            }
        }
    }

    // Sprite sheets wait until the armatures, animations and textures above are registered,
    // wherever "config_file_path" stands in the file. By then the context also holds its final
    // content scale.
    if (!manager->isAutoLoadSpriteFile()) {
        return;
    }
    for (const UibNode& member : members) {
        if (!uibNamed(member, &loader, "config_file_path")) {
            continue;
        }
        for (const UibNode& entry : uibChildren(&member, &loader)) {
            // A null entry ends this list, so entries stored after it are not loaded. The break
            // leaves only the inner loop: another "config_file_path" member would still be read.
            if (entry.getType(&loader) == UibNode::kNull) {
                break;
            }
            addSpriteSheet(uibString(entry, &loader), context);
        }
    }
}

// Reads version, name and bones from positions 1, 2 and 3; position 0 is not used. The version it
// leaves in the context also governs the animations read afterwards.
ArmatureData* DataReaderHelper::readArmatureData(const UibNode* node, const UibLoader* loader, LoadContext& context) {
    const std::span<const UibNode> members = uibChildren(node, loader);
    // Returns before the context is touched, so after a skipped record the version of the armature
    // before it stays in force.
    if (members.size() < 4) {
        return nullptr;
    }
    auto* armatureData = new ArmatureData();
    armatureData->init();
    armatureData->version = uibFloat(members[1], loader);
    // Has to be set before the bones are read, because readBaseData uses it to decide where a
    // bone's colour is stored.
    context.dataVersion = armatureData->version;
    armatureData->name = uibString(members[2], loader);
    for (const UibNode& boneNode : uibChildren(&members[3], loader)) {
        BoneData* boneData = readBoneData(&boneNode, loader, context);
        armatureData->addBoneData(boneData);
        boneData->release();
    }
    return armatureData;
}

// Goes over the same members twice, once in readBaseData for the pose and once here for the names
// and displays; the two look for different names, so neither disturbs the other. Without a
// "parent" member parentName stays empty, which marks a root bone.
BoneData* DataReaderHelper::readBoneData(const UibNode* node, const UibLoader* loader, LoadContext& context) {
    auto* boneData = new BoneData();
    boneData->init();
    readBaseData(node, loader, *boneData, context);
    for (const UibNode& member : uibChildren(node, loader)) {
        if (uibNamed(member, loader, "name")) {
            boneData->name = uibString(member, loader);
        } else if (uibNamed(member, loader, "parent")) {
            boneData->parentName = uibString(member, loader);
        } else if (uibNamed(member, loader, "display_data")) {
            for (const UibNode& displayNode : uibChildren(&member, loader)) {
                // A display that reads as null leaves no gap in the list: when the second of three
                // is skipped, the third becomes the second.
                if (DisplayData* displayData = readDisplayData(&displayNode, loader, context)) {
                    boneData->addDisplayData(displayData);
                    displayData->release();
                }
            }
        }
    }
    return boneData;
}

// Fills the part that bones and frames have in common. Members that are absent leave the record's
// initial values alone. Only x and y take the content scale; skews and scale factors do not depend
// on the size of the artwork and are kept as stored.
void DataReaderHelper::readBaseData(const UibNode* node, const UibLoader* loader, BaseData& base,
                                    const LoadContext& context) {
    const std::span<const UibNode> members = uibChildren(node, loader);
    for (const UibNode& member : members) {
        if (uibNamed(member, loader, "x")) {
            base.x = uibFloat(member, loader) * context.contentScale;
        } else if (uibNamed(member, loader, "y")) {
            base.y = uibFloat(member, loader) * context.contentScale;
        } else if (uibNamed(member, loader, "z")) {
            base.zOrder = uibInt(member, loader);
        } else if (uibNamed(member, loader, "kX")) {
            base.skewX = uibFloat(member, loader);
        } else if (uibNamed(member, loader, "kY")) {
            base.skewY = uibFloat(member, loader);
        } else if (uibNamed(member, loader, "cX")) {
            base.scaleX = uibFloat(member, loader);
        } else if (uibNamed(member, loader, "cY")) {
            // The version test belongs to the condition, so in an older file a member of this name
            // is passed over here and the colour is looked for after the loop.
            base.scaleY = uibFloat(member, loader);
        } else if (uibNamed(member, loader, "color") && context.dataVersion >= kDataVersionColor) {
            uibReadColor(member, loader, base);
            base.useColorInfo = true;
        }
    }
    // Older files keep the colour in the record's first member.
    if (context.dataVersion < kDataVersionColor && !members.empty() && members[0].getChildNum() > 0) {
        // The member is taken by position, without a look at its name. Having children is what
        // tells a colour from a plain scalar, such as a coordinate, in first place.
        uibReadColor(members[0], loader, base);
        base.useColorInfo = true;
    }
}

// Member 0 is the display's name, member 1 its type and, for a sprite, member 2 its skin list. The
// type decides which kind of record is made, and the caller owns the one reference to it.
DisplayData* DataReaderHelper::readDisplayData(const UibNode* node, const UibLoader* loader,
                                               const LoadContext& context) {
    const std::span<const UibNode> members = uibChildren(node, loader);
    // Position 1 is checked by name as well, so a record laid out differently is rejected instead
    // of having some other value read as its type.
    if (members.size() < 2 || !uibNamed(members[1], loader, "displayType")) {
        return nullptr;
    }
    const int displayType = uibInt(members[1], loader);
    switch (displayType) {
        case 0: {
            // The third member has to exist, but it may be empty: a sprite with an empty skin list
            // is kept, with the skin pose it was constructed with.
            if (members.size() < 3) {
                return nullptr;
            }
            auto* sprite = new SpriteDisplayData();
            sprite->displayName = uibString(members[0], loader);
            const std::span<const UibNode> skins = uibChildren(&members[2], loader);
            if (!skins.empty()) {
                // Only the first skin of the list is read. Its offsets take the content scale like
                // a bone's position, which keeps the skin in proportion to the skeleton.
                for (const UibNode& member : uibChildren(&skins[0], loader)) {
                    if (uibNamed(member, loader, "x")) {
                        sprite->skinData.x = uibFloat(member, loader) * context.contentScale;
                    } else if (uibNamed(member, loader, "y")) {
                        sprite->skinData.y = uibFloat(member, loader) * context.contentScale;
                    } else if (uibNamed(member, loader, "cX")) {
                        sprite->skinData.scaleX = uibFloat(member, loader);
                    } else if (uibNamed(member, loader, "cY")) {
                        sprite->skinData.scaleY = uibFloat(member, loader);
                    } else if (uibNamed(member, loader, "kX")) {
                        sprite->skinData.skewX = uibFloat(member, loader);
                    } else if (uibNamed(member, loader, "kY")) {
                        sprite->skinData.skewY = uibFloat(member, loader);
                    }
                }
            }
            return sprite;
        }
        case 1: {
            auto* armature = new ArmatureDisplayData();
            armature->displayName = uibString(*node, loader);
            return armature;
        }
        case 2: {
            auto* particle = new ParticleDisplayData();
            // Searched by name over all the members, so the last "plist" wins. Without one the
            // record is still returned, with its displayName as constructed.
            for (const UibNode& member : members) {
                if (uibNamed(member, loader, "plist")) {
                    particle->displayName =
                        ReaderHelpers::resourcePath(context.baseDirectory, uibString(member, loader));
                }
            }
            return particle;
        }
        // A type without a reader of its own still yields a record carrying its number. Returning
        // null would drop it from the bone's list and move the displays after it up by one.
        default: {
            auto* other = new SpriteDisplayData();
            other->displayType = displayType;
            return other;
        }
    }
}

// Relies on the context's data version, which the last armature read has set, for the layout of
// tracks and frames. An animation without members still gives a record, with an empty name and no
// movements.
AnimationData* DataReaderHelper::readAnimationData(const UibNode* node, const UibLoader* loader, LoadContext& context) {
    auto* animationData = new AnimationData();
    for (const UibNode& member : uibChildren(node, loader)) {
        if (uibNamed(member, loader, "name")) {
            animationData->name = uibString(member, loader);
        } else if (uibNamed(member, loader, "mov_data")) {
            for (const UibNode& movementNode : uibChildren(&member, loader)) {
                MovementData* movementData = readMovementData(&movementNode, loader, context);
                // Added only once it is fully read, so its name and tracks are in place when
                // addMovement sees it. The release then gives up the reader's count.
                animationData->addMovement(movementData);
                movementData->release();
            }
        }
    }
    return animationData;
}

// Members that are absent keep the values the record was constructed with. Durations and easing
// are whole numbers, so a stored "2.5" is read as 2, while "sc" keeps its fraction.
MovementData* DataReaderHelper::readMovementData(const UibNode* node, const UibLoader* loader, LoadContext& context) {
    auto* movementData = new MovementData();
    for (const UibNode& member : uibChildren(node, loader)) {
        if (uibNamed(member, loader, "name")) {
            movementData->name = uibString(member, loader);
        } else if (uibNamed(member, loader, "dr")) {
            movementData->duration = uibInt(member, loader);
        } else if (uibNamed(member, loader, "sc")) {
            movementData->scale = uibFloat(member, loader);
        } else if (uibNamed(member, loader, "to")) {
            movementData->durationTo = uibInt(member, loader);
        } else if (uibNamed(member, loader, "drTW")) {
            movementData->durationTween = uibInt(member, loader);
        } else if (uibNamed(member, loader, "lp")) {
            movementData->loop = uibBool(member, loader);
        } else if (uibNamed(member, loader, "twE")) {
            movementData->tweenEasing = uibInt(member, loader);
        } else if (uibNamed(member, loader, "mov_bone_data")) {
            for (const UibNode& trackNode : uibChildren(&member, loader)) {
                MovementBoneData* track = readMovementBoneData(&trackNode, loader, context);
                movementData->addMovementBoneData(track);
                track->release();
            }
        }
    }
    return movementData;
}

MovementBoneData* DataReaderHelper::readMovementBoneData(const UibNode* node, const UibLoader* loader,
                                                         LoadContext& context) {
    auto* track = new MovementBoneData();
    track->init();
    for (const UibNode& member : uibChildren(node, loader)) {
        if (uibNamed(member, loader, "name")) {
            track->name = uibString(member, loader);
        } else if (uibNamed(member, loader, "dl")) {
            track->delay = uibFloat(member, loader);
        } else if (uibNamed(member, loader, "frame_data")) {
            for (const UibNode& frameNode : uibChildren(&member, loader)) {
                // Frames have to be added in stored order, since in old files a frame's start
                // follows from the lengths before it: with lengths 5, 3 and 4, the second starts 5
                // after the first and the third 3 after the second. There is no release here
                // because addTrackFrame hands the reference back.
                addTrackFrame(*track, readFrameData(&frameNode, loader, context), context);
            }
        }
    }
    // Runs once, after the last frame is in. It compares neighbouring frames and may close the
    // track with a copy of the last one, so calling it inside the loop would put copies between
    // the real frames.
    finishTrack(*track, context);
    return track;
}

FrameData* DataReaderHelper::readFrameData(const UibNode* node, const UibLoader* loader, LoadContext& context) {
    auto* frameData = new FrameData();
    readBaseData(node, loader, *frameData, context);
    // Selects which timing member counts: "dr", a length from which addTrackFrame works out the
    // start, or "fi", the frame's own index. The one that does not belong to the version is
    // ignored even when present.
    const bool framesHaveLengths = context.dataVersion < kDataVersionFrameIndex;
    for (const UibNode& member : uibChildren(node, loader)) {
        if (uibNamed(member, loader, "twE")) {
            frameData->tweenEasing = uibInt(member, loader);
        } else if (uibNamed(member, loader, "dI")) {
            frameData->displayIndex = uibInt(member, loader);
        } else if (uibNamed(member, loader, "bd_src")) {
            // Source and destination are set separately, so a frame that stores only one of them
            // keeps the other at its initial value.
            frameData->blendFunc.src = static_cast<GLenum>(uibInt(member, loader));
        } else if (uibNamed(member, loader, "bd_dst")) {
            frameData->blendFunc.dst = static_cast<GLenum>(uibInt(member, loader));
        } else if (uibNamed(member, loader, "tweenFrame")) {
            frameData->tweenFrame = uibBool(member, loader);
        } else if (uibNamed(member, loader, "evt")) {
            frameData->eventName = uibString(member, loader);
        } else if (uibNamed(member, loader, "fi") && !framesHaveLengths) {
            frameData->frameIndex = uibInt(member, loader);
        } else if (uibNamed(member, loader, "dr") && framesHaveLengths) {
            frameData->duration = uibInt(member, loader);
        } else if (uibNamed(member, loader, "twEP")) {
            const std::span<const UibNode> params = uibChildren(&member, loader);
            // Emptied first so that a repeated "twEP" replaces the earlier parameters instead of
            // adding to them, which also keeps easingParamCount equal to the length of the list.
            frameData->easingParams.clear();
            for (const UibNode& param : params) {
                frameData->easingParams.push_back(uibFloat(param, loader));
            }
            frameData->easingParamCount = static_cast<int>(params.size());
        }
    }
    return frameData;
}

// Takes no context, so sizes and contour vertices stay as stored whatever "content_scale" says,
// unlike the positions of bones and skins.
TextureData* DataReaderHelper::readTextureData(const UibNode* node, const UibLoader* loader) {
    auto* textureData = new TextureData();
    textureData->init();
    for (const UibNode& member : uibChildren(node, loader)) {
        if (uibNamed(member, loader, "name")) {
            textureData->name = uibString(member, loader);
        } else if (uibNamed(member, loader, "width")) {
            textureData->width = uibFloat(member, loader);
        } else if (uibNamed(member, loader, "height")) {
            textureData->height = uibFloat(member, loader);
        } else if (uibNamed(member, loader, "pX")) {
            textureData->pivotX = uibFloat(member, loader);
        } else if (uibNamed(member, loader, "pY")) {
            textureData->pivotY = uibFloat(member, loader);
        } else if (uibNamed(member, loader, "contour_data")) {
            for (const UibNode& contourNode : uibChildren(&member, loader)) {
                ContourData* contourData = readContourData(&contourNode, loader);
                textureData->addContourData(contourData);
                contourData->release();
            }
        }
    }
    return textureData;
}

ContourData* DataReaderHelper::readContourData(const UibNode* node, const UibLoader* loader) {
    auto* contourData = new ContourData();
    contourData->init();
    for (const UibNode& member : uibChildren(node, loader)) {
        if (!uibNamed(member, loader, "vertex")) {
            continue;
        }
        // A repeated "vertex" member replaces the polygon read so far; without this the two would
        // run together into one outline.
        contourData->vertices.clear();
        const std::span<const UibNode> vertices = uibChildren(&member, loader);
        // Goes from the last stored vertex to the first, so a stored A, B, C becomes C, B, A. The
        // test comes before the decrement: for three vertices i is 2, 1, 0, and an empty list does
        // not enter the loop, where a plain countdown of an unsigned index would wrap around.
        for (size_t i = vertices.size(); i-- > 0;) {
            const std::span<const UibNode> coordinates = uibChildren(&vertices[i], loader);
            // A vertex with fewer than two coordinates is left out and its neighbours become
            // adjacent; coordinates beyond the second are ignored.
            if (coordinates.size() >= 2) {
                contourData->addVertex({uibFloat(coordinates[0], loader), uibFloat(coordinates[1], loader)});
            }
        }
    }
    return contourData;
}

}  // namespace lumostudio
