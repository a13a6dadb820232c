#pragma once
// The two kinds of event an armature's player hands out after each update: a movement starting,
// completing or finishing a pass, and a bone reaching a key frame that carries an event name.

#include <string>

namespace lumostudio {

class Armature;
class Bone;

enum class MovementEventType {
    START = 0,
    COMPLETE = 1,
    LOOP_COMPLETE = 2,
};

struct MovementEvent {
    Armature* armature = nullptr;
    MovementEventType movementType = MovementEventType::START;
    std::string movementID;
};

struct FrameEvent {
    Bone* bone = nullptr;
    std::string frameEventName;
    int originFrameIndex = 0;   // the key frame that carries the event
    int currentFrameIndex = 0;  // where the tween was when it raised it
};

}  // namespace lumostudio
