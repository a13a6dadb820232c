#pragma once
// What a scene component's serialize receives: the component's JSON object, or the child nodes of
// its record in a binary scene file with the loader they belong to. The JSON object wins when set.

#include <rapidjson/document.h>

namespace lumostudio {

class UibLoader;
class UibNode;

struct ComponentData {
    const rapidjson::Value* json = nullptr;
    const UibNode* binaryNodes = nullptr;  // the record's first child; the others follow it
    int binaryCount = 0;                   // how many children the record has
    const UibLoader* loader = nullptr;
};

}  // namespace lumostudio
