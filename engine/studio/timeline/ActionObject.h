#pragma once
// One named action of a UI file: an entry per animated widget. Its total time is the longest
// entry span in frame steps times the unit time.

#include "engine/base/Vector.h"
#include "engine/studio/timeline/ActionNode.h"

#include <rapidjson/document.h>

#include <string>

namespace lumostudio {

class UibLoader;
class UibNode;

class ActionObject : public lumo2d::Ref {
public:
    ActionObject() = default;

    // A missing unit time reads as 0 here.
    void initWithDictionary(const rapidjson::Value& dic, lumo2d::Ref* root);
    // A missing unit time keeps 0.1 here.
    void initWithBinary(const UibLoader* loader, const UibNode* node, lumo2d::Ref* root);
    // Hands the unit time to every entry, which rebuilds its action.
    void setUnitTime(float unitTime);

    const std::string& getName() const { return m_name; }
    bool getLoop() const { return m_loop; }
    float getUnitTime() const { return m_unitTime; }
    float getTotalTime() const { return m_totalTime; }
    const lumo2d::Vector<ActionNode*>& getActionNodes() const { return m_actionNodes; }

private:
    void addActionNode(ActionNode* node);
    void computeTotalTime();

    lumo2d::Vector<ActionNode*> m_actionNodes;
    std::string m_name;
    bool m_loop = false;
    float m_unitTime = 0.1f;
    float m_totalTime = 0;
};

}  // namespace lumostudio
