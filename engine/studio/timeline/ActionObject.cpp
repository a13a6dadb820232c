/*
 * Reads one action from JSON or from a binary node tree, making one ActionNode per listed record
 * and passing it the root to find its widget in. Unit time flows downwards: an entry takes the
 * current value when it is added, and setUnitTime passes a new value to those already held. Both
 * readers work out the total time last, because it needs the full list of entries and the final
 * unit time.
 */
#include "engine/studio/timeline/ActionObject.h"

#include "engine/base/StringUtils.h"
#include "engine/studio/JsonValueReader.h"
#include "engine/studio/UibNode.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace lumostudio {

void ActionObject::initWithDictionary(const rapidjson::Value& dic, lumo2d::Ref* root) {
    const JsonValueReader* json = JsonValueReader::getInstance();
    const char* name = json->getStringValue(dic, "name");
    // A missing name, or one that is not a string, may come back null, which a std::string must
    // not be assigned.
    m_name = name != nullptr ? name : "";
    m_loop = json->getBooleanValue(dic, "loop");
    setUnitTime(json->getFloatValue(dic, "unittime"));
    const int count = json->getArrayCount(dic, "actionnodelist");
    for (int i = 0; i < count; ++i) {
        auto* node = new ActionNode();
        node->initWithDictionary(json->getDictionaryFromArray(dic, "actionnodelist", i), root);
        addActionNode(node);
    }
    computeTotalTime();
}

void ActionObject::initWithBinary(const UibLoader* loader, const UibNode* node, lumo2d::Ref* root) {
    const UibNode* entries = nullptr;
    const UibNode* children = node->getChildArray(loader);
    const int count = children != nullptr ? node->getChildNum() : 0;
    for (int i = 0; i < count; ++i) {
        const char* key = children[i].getName(loader);
        const char* value = children[i].getValue(loader);
        if (std::strcmp(key, "name") == 0) {
            m_name = value;
        } else if (std::strcmp(key, "loop") == 0) {
            // Only text that atoi reads as 1 turns looping on; a word such as "true" reads as 0.
            m_loop = std::atoi(value) == 1;
        } else if (std::strcmp(key, "unittime") == 0) {
            setUnitTime(static_cast<float>(lumo2d::utils::atof(value)));
        } else if (std::strcmp(key, "actionnodelist") == 0) {
            // Only remembered here and read after the loop, so the entries get the right unit time
            // even when "unittime" follows the list.
            entries = &children[i];
        }
    }
    if (entries == nullptr) {
        return;
    }
    const UibNode* records = entries->getChildArray(loader);
    const int recordCount = records != nullptr ? entries->getChildNum() : 0;
    for (int i = 0; i < recordCount; ++i) {
        auto* entry = new ActionNode();
        entry->initWithBinary(loader, &records[i], root);
        addActionNode(entry);
    }
    computeTotalTime();
}

void ActionObject::addActionNode(ActionNode* node) {
    node->setUnitTime(m_unitTime);
    m_actionNodes.pushBack(node);
    // The list holds its own reference, so the one from new is given up here and the list is left
    // as the owner.
    node->release();
}

void ActionObject::computeTotalTime() {
    int32_t longest = 0;
    for (ActionNode* node : m_actionNodes) {
        // Spans count from an entry's own first frame: frames 5 to 20 give 15 steps, at 0.1 a
        // total of 1.5 s. Starting from 0 covers an empty list.
        longest = std::max(longest, node->getLastFrameIndex() - node->getFirstFrameIndex());
    }
    m_totalTime = m_unitTime * static_cast<float>(longest);
}

void ActionObject::setUnitTime(float unitTime) {
    m_unitTime = unitTime;
    for (ActionNode* node : m_actionNodes) {
        node->setUnitTime(unitTime);
    }
}

}  // namespace lumostudio
