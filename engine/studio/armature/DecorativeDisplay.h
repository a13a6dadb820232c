#pragma once
// One built display of a bone: for now only its render node (held by a reference). No display
// carries collision contours yet.

#include "engine/2d/Node.h"
#include "engine/base/Ref.h"

namespace lumostudio {

class ColliderDetector;

class DecorativeDisplay : public lumo2d::Ref {
public:
    // Autoreleased.
    static DecorativeDisplay* create();
    ~DecorativeDisplay() override;

    virtual bool init() { return true; }
    virtual void setDisplay(lumo2d::Node* display);
    virtual lumo2d::Node* getDisplay() const { return m_display; }
    virtual ColliderDetector* getColliderDetector() const { return nullptr; }

private:
    DecorativeDisplay() = default;

    lumo2d::Node* m_display = nullptr;
};

}  // namespace lumostudio
