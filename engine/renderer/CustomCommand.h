#pragma once
// A draw callback run in the frame's order; the renderer flushes its batch first.

#include "engine/renderer/RenderCommand.h"

#include <functional>

namespace lumo2d {

class CustomCommand : public RenderCommand {
public:
    CustomCommand() { m_type = Type::CUSTOM_COMMAND; }

    void init(float globalOrder) { m_globalOrder = globalOrder; }
    void execute() const {
        if (func) {
            func();
        }
    }

    std::function<void()> func;
};

}  // namespace lumo2d
