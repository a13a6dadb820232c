/*
 * Brings the two forms of a component record, JSON looked up by key and binary children looked up
 * by position, into one set of fields, so that components need not know which they were given.
 * read picks the form and fills the fields; readFile builds on it for components that need a
 * single plain file. Required parts end the read early, while optional ones are left unset or get
 * a default. After a false answer the fields may be partly filled and should not be used.
 */
#include "engine/studio/components/ComponentRecord.h"

#include "engine/base/Component.h"
#include "engine/platform/FileUtils.h"
#include "engine/studio/JsonValueReader.h"
#include "engine/studio/UibLoader.h"
#include "engine/studio/UibNode.h"
#include "engine/studio/components/ComponentData.h"

#include <cstdlib>

namespace lumostudio {

namespace {

// Keeps a missing value apart from an empty one: null becomes unset, "" becomes a set but empty
// string. Building a std::string from null would be undefined.
std::optional<std::string> componentRecordString(const char* text) {
    return text == nullptr ? std::nullopt : std::optional<std::string>(text);
}

// The value of child `index` of a run of `count` sibling nodes; unset past the end.
std::optional<std::string> componentRecordChild(const UibNode* nodes, int count, int index, const UibLoader* loader) {
    if (nodes == nullptr || index >= count) {
        return std::nullopt;
    }
    return componentRecordString(nodes[index].getValue(loader));
}

}  // namespace

bool ComponentRecord::read(const ComponentData* data, int resourceChild) {
    if (data == nullptr || (data->json == nullptr && data->binaryNodes == nullptr)) {
        return false;
    }
    if (data->json != nullptr) {
        isJson = true;
        const JsonValueReader* reader = JsonValueReader::getInstance();
        const rapidjson::Value& json = *data->json;
        const char* classname = reader->getStringValue(json, "classname");
        if (classname == nullptr) {
            return false;
        }
        className = classname;
        name = componentRecordString(reader->getStringValue(json, "name"));
        const rapidjson::Value& fileData = reader->getSubDictionary(json, "fileData");
        if (!fileData.IsObject()) {
            return false;
        }
        file = componentRecordString(reader->getStringValue(fileData, "path"));
        plistFile = componentRecordString(reader->getStringValue(fileData, "plistFile"));
        // The default -1 differs from both 0 and 1, so a JSON record without a type is not
        // mistaken for a plain file.
        resourceType = reader->getIntValue(fileData, "resourceType", -1);
        loop = reader->getIntValue(json, "loop", 0);
        selectedActionName = componentRecordString(reader->getStringValue(json, "selectedactionname"));
        return true;
    }

    isJson = false;
    const UibLoader* loader = data->loader;
    if (loader == nullptr) {
        return false;
    }
    const UibNode* nodes = data->binaryNodes;
    const int count = data->binaryCount;
    const std::optional<std::string> classname = componentRecordChild(nodes, count, 1, loader);
    if (!classname) {
        return false;
    }
    className = *classname;
    name = componentRecordChild(nodes, count, 2, loader);
    // This position comes from the caller and is indexed directly below, without the range check
    // in componentRecordChild, so it is tested here.
    if (resourceChild >= count) {
        return false;
    }
    const UibNode& resource = nodes[resourceChild];
    const UibNode* resourceNodes = resource.getChildArray(loader);
    if (resourceNodes == nullptr) {
        return false;
    }
    const int resourceCount = resource.getChildNum();
    file = componentRecordChild(resourceNodes, resourceCount, 0, loader);
    plistFile = componentRecordChild(resourceNodes, resourceCount, 1, loader);
    const std::optional<std::string> type = componentRecordChild(resourceNodes, resourceCount, 2, loader);
    // Numbers are stored as text in the binary form: "1" gives 1, and text that does not start
    // with a number gives 0.
    resourceType = type ? std::atoi(type->c_str()) : 0;  // a short resource node reads as a file
    const std::optional<std::string> loopText = componentRecordChild(nodes, count, 5, loader);
    loop = loopText ? std::atoi(loopText->c_str()) : 0;
    selectedActionName = componentRecordChild(nodes, count, 6, loader);
    return true;
}

bool ComponentRecord::readFile(const ComponentData* data, int resourceChild, lumo2d::Component& component,
                               std::string& fullPath) {
    // The order matters: file and resourceType mean something only once read has succeeded. The
    // component and fullPath stay untouched when any of the three tests fails.
    if (!read(data, resourceChild) || !file || resourceType != 0) {
        return false;
    }
    component.setName(componentName());
    fullPath = lumo2d::FileUtils::getInstance()->fullPathForFilename(*file);
    return true;
}

}  // namespace lumostudio
