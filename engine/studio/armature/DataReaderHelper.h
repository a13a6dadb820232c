#pragma once
// Loads armature files of the animation editor into records and hands every armature, animation
// and sub-texture to the data manager under the file's path. The parser follows the suffix, case
// included: ".xml", ".json" or ".ExportJson", ".uib"; any other parses nothing. A path is read once
// until removeConfigFile forgets it, and counts as loaded even when it could not be read. Paths are
// compared as given, so one file under two spellings loads twice. Main thread only.
//
// The XML readers each return a new record (count 1) for the caller to add and release, or null
// for an element without a "name" that the record is keyed by.

#include "engine/base/Ref.h"
#include "engine/studio/JsonValueReader.h"
#include "engine/studio/armature/LoadContext.h"

#include <mutex>
#include <string>
#include <vector>

namespace tinyxml2 {
class XMLElement;
}

namespace lumostudio {

class AnimationData;
class ArmatureData;
class BaseData;
class BoneData;
class ContourData;
class DisplayData;
class FrameData;
class MovementBoneData;
class MovementData;
class TextureData;
class UibLoader;
class UibNode;

class DataReaderHelper : public lumo2d::Ref {
public:
    // Made on first use.
    static DataReaderHelper* getInstance();
    // Forgets every loaded path with the instance.
    static void destroyInstance();

    ~DataReaderHelper() override = default;

    void addDataFromFile(const std::string& filePath);
    // Forgets the last load of the path, so the next addDataFromFile reads it again.
    void removeConfigFile(const std::string& filePath);

    // Text up to its first zero byte. Text that does not parse, or a section the root lacks, registers
    // nothing; a root without "version" reads the names of versions below 2.0.
    void addDataFromXml(const std::string& content, LoadContext& context);
    // Text after a leading byte-order mark, up to its first zero byte. Every armature is read before
    // any animation, so the animations follow the version of the file's last armature (0.1 without
    // one). Text that does not parse registers nothing.
    void addDataFromJson(const std::string& content, LoadContext& context);
    // The same tree in the binary UI container, read in stored order: the animations follow the
    // version of the last armature before them, and "content_scale" counts from where it stands.
    void addDataFromBinary(const std::string& content, LoadContext& context);

    static ArmatureData* readArmatureData(const tinyxml2::XMLElement* armatureXML);
    static BoneData* readBoneData(const tinyxml2::XMLElement* boneXML);
    static DisplayData* readDisplayData(const tinyxml2::XMLElement* displayXML);
    // The movements use the bones of the registered armature of the animation's name; without it,
    // or for a bone it lacks, a track is read without its parent's.
    static AnimationData* readAnimationData(const tinyxml2::XMLElement* animationXML, LoadContext& context);
    static MovementData* readMovementData(const tinyxml2::XMLElement* movementXML, const ArmatureData* armatureData,
                                          LoadContext& context);
    // Frames of a bone with a parent are stored relative to the parent's frame current at the same time.
    static MovementBoneData* readMovementBoneData(const tinyxml2::XMLElement* movBoneXml,
                                                  const tinyxml2::XMLElement* parentMovBoneXml, LoadContext& context);
    static FrameData* readFrameData(const tinyxml2::XMLElement* frameXML, const tinyxml2::XMLElement* parentFrameXml,
                                    LoadContext& context);
    static TextureData* readTextureData(const tinyxml2::XMLElement* textureXML, LoadContext& context);
    static ContourData* readContourData(const tinyxml2::XMLElement* contourXML);

    // The JSON readers: positions are scaled by the content scale, angles stay in radians, and the
    // track and frame layouts follow the context's data version.
    static ArmatureData* readArmatureData(const rapidjson::Value& json, LoadContext& context);
    static BoneData* readBoneData(const rapidjson::Value& json, LoadContext& context);
    static void readBaseData(const rapidjson::Value& json, BaseData& node, const LoadContext& context);
    static DisplayData* readDisplayData(const rapidjson::Value& json, const LoadContext& context);
    static AnimationData* readAnimationData(const rapidjson::Value& json, LoadContext& context);
    static MovementData* readMovementData(const rapidjson::Value& json, LoadContext& context);
    static MovementBoneData* readMovementBoneData(const rapidjson::Value& json, LoadContext& context);
    static FrameData* readFrameData(const rapidjson::Value& json, LoadContext& context);
    static TextureData* readTextureData(const rapidjson::Value& json);
    static ContourData* readContourData(const rapidjson::Value& json);

    // The binary readers: members are found by name except in armature, display and vertex records,
    // which are read by position; such a record too short for its positions reads as null.
    static ArmatureData* readArmatureData(const UibNode* node, const UibLoader* loader, LoadContext& context);
    static BoneData* readBoneData(const UibNode* node, const UibLoader* loader, LoadContext& context);
    static void readBaseData(const UibNode* node, const UibLoader* loader, BaseData& base, const LoadContext& context);
    static DisplayData* readDisplayData(const UibNode* node, const UibLoader* loader, const LoadContext& context);
    static AnimationData* readAnimationData(const UibNode* node, const UibLoader* loader, LoadContext& context);
    static MovementData* readMovementData(const UibNode* node, const UibLoader* loader, LoadContext& context);
    static MovementBoneData* readMovementBoneData(const UibNode* node, const UibLoader* loader, LoadContext& context);
    static FrameData* readFrameData(const UibNode* node, const UibLoader* loader, LoadContext& context);
    static TextureData* readTextureData(const UibNode* node, const UibLoader* loader);
    static ContourData* readContourData(const UibNode* node, const UibLoader* loader);

    const std::vector<std::string>& getLoadedFiles() const { return m_loadedFiles; }

private:
    DataReaderHelper() = default;

    // Moves the earlier skew a whole turn when the two frames lie more than half a turn apart.
    static void unwrapTurn(float& previous, float current);
    // Adds the frame and hands the track's reference back; below data version 0.3 the frame starts
    // where the track ends so far, and the track grows by its length.
    static void addTrackFrame(MovementBoneData& track, FrameData* frameData, const LoadContext& context);
    // Below data version 1.0 unwraps the skews; below 0.3 ends the track on a copy of its last frame.
    static void finishTrack(MovementBoneData& track, const LoadContext& context);
    // Registers the plist and image pair of one "config_file_path" entry.
    static void addSpriteSheet(const std::string& entry, const LoadContext& context);

    std::mutex m_fileReadMutex;  // held while a file's bytes are read
    std::vector<std::string> m_loadedFiles;
};

}  // namespace lumostudio
