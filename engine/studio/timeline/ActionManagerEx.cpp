/*
 * Reads the action list of a UI file, from JSON or from binary nodes, into ActionObjects and files
 * it under the file's bare name. Both init methods build a complete list first and then pass it to
 * store, which alone adds to the map. getActionList cuts its argument with the same helper, so a
 * path and a bare name find the same list.
 */
#include "engine/studio/timeline/ActionManagerEx.h"

#include "engine/studio/JsonValueReader.h"
#include "engine/studio/UibNode.h"

#include <cstring>

namespace lumostudio {

namespace {

// "ui/menu.json" becomes "menu.json", so files of one name in different folders share a key.
std::string actionListKey(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

ActionManagerEx* ActionManagerEx::getInstance() {
    static ActionManagerEx* instance = new ActionManagerEx();
    return instance;
}

void ActionManagerEx::initWithDictionary(const char* jsonName, const rapidjson::Value& dic, lumo2d::Ref* root) {
    const JsonValueReader* json = JsonValueReader::getInstance();
    lumo2d::Vector<ActionObject*> list;
    const int count = json->getArrayCount(dic, "actionlist");
    for (int i = 0; i < count; ++i) {
        auto* action = new ActionObject();
        action->initWithDictionary(json->getDictionaryFromArray(dic, "actionlist", i), root);
        list.pushBack(action);
        // The list holds its own reference; this gives up the one from new.
        action->release();
    }
    store(jsonName, std::move(list));
}

void ActionManagerEx::initWithBinary(const char* file, lumo2d::Ref* root, const UibLoader* loader,
                                     const UibNode* node) {
    lumo2d::Vector<ActionObject*> list;
    const UibNode* children = node != nullptr ? node->getChildArray(loader) : nullptr;
    // A missing node or child array counts as zero, and an empty list is still stored.
    const int count = children != nullptr ? node->getChildNum() : 0;
    for (int i = 0; i < count; ++i) {
        if (std::strcmp(children[i].getName(loader), "actionlist") != 0) {
            continue;
        }
        const UibNode* records = children[i].getChildArray(loader);
        const int recordCount = records != nullptr ? children[i].getChildNum() : 0;
        for (int j = 0; j < recordCount; ++j) {
            auto* action = new ActionObject();
            action->initWithBinary(loader, &records[j], root);
            list.pushBack(action);
            action->release();
        }
        // Only the first "actionlist" child is read.
        break;
    }
    store(file, std::move(list));
}

void ActionManagerEx::store(const char* path, lumo2d::Vector<ActionObject*>&& list) {
    // try_emplace leaves the argument untouched when the name is taken: the new list goes with it.
    m_actionLists.try_emplace(actionListKey(path != nullptr ? path : ""), std::move(list));
}

const lumo2d::Vector<ActionObject*>* ActionManagerEx::getActionList(const std::string& fileName) const {
    const auto it = m_actionLists.find(actionListKey(fileName));
    // The pointer stays valid when further lists are added, as an unordered_map does not move its
    // elements.
    return it != m_actionLists.end() ? &it->second : nullptr;
}

}  // namespace lumostudio
