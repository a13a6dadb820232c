#pragma once
// The fields of one scene-component record, read from its JSON object or, by position, from the
// child nodes of a binary record. Absent values stay unset; read answers false when the record has
// no class name, no resource object, or (binary) a resource node without children.

#include <optional>
#include <string>

namespace lumo2d {
class Component;
}

namespace lumostudio {

struct ComponentData;

struct ComponentRecord {
    bool isJson = false;
    std::string className;
    std::optional<std::string> name;
    std::optional<std::string> file;
    std::optional<std::string> plistFile;
    int resourceType = -1;
    int loop = 0;
    std::optional<std::string> selectedActionName;

    // resourceChild is the position of the resource node among a binary record's children.
    bool read(const ComponentData* data, int resourceChild);
    // The record's name, or the class name when it has none; an empty name counts as none (a
    // binary record's null reads as empty).
    std::string componentName() const { return name && !name->empty() ? *name : className; }
    // The start every file-backed component shares: read, require a file of resource type 0, then
    // name the component (its class name when the record has none) and resolve the file.
    bool readFile(const ComponentData* data, int resourceChild, lumo2d::Component& component, std::string& fullPath);
};

}  // namespace lumostudio
