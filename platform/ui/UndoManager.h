#pragma once
// Undo actions, the newest on top, each registered on a target that it does not keep alive. undo
// runs the newest action whose target still lives (actions of gone targets are dropped on the
// way). There is no redo. Main thread.

#include <functional>
#include <memory>
#include <vector>

namespace plat::ui {

class UndoManager {
public:
    using Action = std::function<void()>;

    void registerUndoWithTarget(std::weak_ptr<void> target, Action action);
    bool canUndo() const;
    void undo();
    void removeAllActions() { m_actions.clear(); }
    void removeAllActionsWithTarget(const std::shared_ptr<void>& target);

private:
    struct Entry {
        std::weak_ptr<void> target;
        Action action;
    };
    std::vector<Entry> m_actions;
};

}  // namespace plat::ui
