#pragma once
// The movements of one armature by name. movementNames lists every name in the order movements were
// added, so a movement added again under its name is stored once and listed twice.

#include "engine/base/Ref.h"
#include "engine/studio/armature/MovementData.h"
#include "engine/studio/armature/OrderedRefMap.h"

#include <string>
#include <vector>

namespace lumostudio {

class AnimationData : public lumo2d::Ref {
public:
    AnimationData() = default;
    ~AnimationData() override = default;

    void addMovement(MovementData* movData) {
        movements.insert(movData->name, movData);
        movementNames.push_back(movData->name);
    }
    MovementData* getMovement(const std::string& movementName) const { return movements.at(movementName); }
    int getMovementCount() const { return static_cast<int>(movementNames.size()); }

    std::string name;
    OrderedRefMap<MovementData*> movements;
    std::vector<std::string> movementNames;
};

}  // namespace lumostudio
