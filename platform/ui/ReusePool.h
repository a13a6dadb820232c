#pragma once
// Cells by reuse identifier: the factory registered for each identifier, and the cells that went
// off screen waiting to be dequeued again (prepareForReuse runs as they come back).

#include "platform/core/Assert.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace plat::ui {

template <class Cell>
class ReusePool {
public:
    using Factory = std::function<std::shared_ptr<Cell>(const std::string& reuseIdentifier)>;

    void registerFactory(const std::string& identifier, Factory factory) {
        m_factories[identifier] = std::move(factory);
    }
    bool isRegistered(const std::string& identifier) const { return m_factories.count(identifier) > 0; }

    // A waiting cell, or a new one from the factory; null when there is neither.
    std::shared_ptr<Cell> dequeue(const std::string& identifier) {
        auto& waiting = m_waiting[identifier];
        if (!waiting.empty()) {
            auto cell = waiting.back();
            waiting.pop_back();
            cell->prepareForReuse();
            return cell;
        }
        auto factory = m_factories.find(identifier);
        return factory == m_factories.end() ? nullptr : factory->second(identifier);
    }

    // Like dequeue, but an identifier nobody registered is a programming error.
    std::shared_ptr<Cell> dequeueRegistered(const std::string& identifier) {
        ZK_ASSERT(isRegistered(identifier) || !m_waiting[identifier].empty(),
                  "unable to dequeue a cell with identifier " + identifier +
                      " - must register a nib or a class for the identifier");
        return dequeue(identifier);
    }

    void enqueue(const std::shared_ptr<Cell>& cell) {
        cell->removeFromSuperview();
        m_waiting[cell->reuseIdentifier()].push_back(cell);
    }

private:
    std::map<std::string, Factory> m_factories;
    std::map<std::string, std::vector<std::shared_ptr<Cell>>> m_waiting;
};

}  // namespace plat::ui
