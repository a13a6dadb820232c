#pragma once
// The root of what the director runs, sized to the window when made.

#include "engine/2d/Node.h"

namespace lumo2d {

class Scene : public Node {
public:
    static Scene* create();

    bool init() override;
    Scene* getScene() const override { return const_cast<Scene*>(this); }

protected:
    Scene() = default;
};

}  // namespace lumo2d
