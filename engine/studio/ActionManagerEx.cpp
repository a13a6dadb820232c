/*
 * Hands out a single lazily made manager whose two load calls return at once and leave their
 * arguments untouched.
 */
#include "engine/studio/ActionManagerEx.h"

namespace lumostudio {

ActionManagerEx* ActionManagerEx::getInstance() {
    static ActionManagerEx* instance = new ActionManagerEx();
    return instance;
}

void ActionManagerEx::initWithDictionary(const char*, const rapidjson::Value&, lumo2d::Ref*) {}

void ActionManagerEx::initWithBinary(const char*, lumo2d::Ref*, const UibLoader*, const UibNode*) {}

}  // namespace lumostudio
