#pragma once
// Keeps the action timelines of every UI file the builders load, by file name (the path after its
// last "/"), for the life of the process. A name read again keeps its first list; the new one is
// dropped with all it holds. Main thread only.

#include "engine/base/Ref.h"
#include "engine/base/Vector.h"
#include "engine/studio/timeline/ActionObject.h"

#include <rapidjson/document.h>

#include <string>
#include <unordered_map>

namespace lumostudio {

class UibLoader;
class UibNode;

class ActionManagerEx : public lumo2d::Ref {
public:
    // Made on first use; never destroyed.
    static ActionManagerEx* getInstance();

    // The "animation" object of a JSON UI file (a null value reads as empty), with the file's
    // path and its root widget.
    void initWithDictionary(const char* jsonName, const rapidjson::Value& dic, lumo2d::Ref* root);
    // The "animation" node of a binary UI file.
    void initWithBinary(const char* file, lumo2d::Ref* root, const UibLoader* loader, const UibNode* node);

    // The list stored under a file name (or a path, cut the same way); null when none was read.
    const lumo2d::Vector<ActionObject*>* getActionList(const std::string& fileName) const;

    // Drops every stored list, so that tests start from an empty registry.
    void resetForTesting() { m_actionLists.clear(); }

private:
    ActionManagerEx() = default;
    void store(const char* path, lumo2d::Vector<ActionObject*>&& list);

    std::unordered_map<std::string, lumo2d::Vector<ActionObject*>> m_actionLists;
};

}  // namespace lumostudio
