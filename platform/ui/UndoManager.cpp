/*
 * Keeps undo actions as a stack of closures with weak targets, where an entry whose target is gone
 * counts as absent for canUndo and is thrown away when undo meets it.
 */
#include "platform/ui/UndoManager.h"

#include <algorithm>

namespace plat::ui {

void UndoManager::registerUndoWithTarget(std::weak_ptr<void> target, Action action) {
    m_actions.push_back({std::move(target), std::move(action)});
}

bool UndoManager::canUndo() const {
    return std::any_of(m_actions.begin(), m_actions.end(), [](const Entry& entry) { return !entry.target.expired(); });
}

void UndoManager::undo() {
    while (!m_actions.empty()) {
        // Taken off the stack before it runs, so the action may register new entries.
        Entry entry = std::move(m_actions.back());
        m_actions.pop_back();
        if (auto target = entry.target.lock()) {
            entry.action();
            return;
        }
    }
}

void UndoManager::removeAllActionsWithTarget(const std::shared_ptr<void>& target) {
    std::erase_if(m_actions, [&target](const Entry& entry) {
        // Compares owners, not addresses, which needs no lock on the weak target.
        return !entry.target.owner_before(target) && !target.owner_before(entry.target);
    });
}

}  // namespace plat::ui
