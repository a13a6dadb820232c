#pragma once
// Receives the action timeline of each UI file the builders load. For now it reads nothing: the
// timeline reader takes its place.

#include "engine/base/Ref.h"

#include <rapidjson/document.h>

namespace lumostudio {

class UibLoader;
class UibNode;

class ActionManagerEx : public lumo2d::Ref {
public:
    // Made on first use; never destroyed.
    static ActionManagerEx* getInstance();

    // The "animation" object of a JSON UI file, with the file's name and its root widget.
    void initWithDictionary(const char* jsonName, const rapidjson::Value& dic, lumo2d::Ref* root);
    // The "animation" node of a binary UI file.
    void initWithBinary(const char* file, lumo2d::Ref* root, const UibLoader* loader, const UibNode* node);

private:
    ActionManagerEx() = default;
};

}  // namespace lumostudio
