#pragma once
// The process-wide stack of autorelease pools. The first getInstance makes the default pool
// "lumo2d autorelease pool", which stays the current pool until destroyInstance releases what it holds.

#include "engine/base/AutoreleasePool.h"

#include <vector>

namespace lumo2d {

class PoolManager {
public:
    static PoolManager* getInstance();
    static void destroyInstance();

    AutoreleasePool* getCurrentPool() const { return m_releasePoolStack.back(); }

private:
    friend class AutoreleasePool;

    PoolManager();
    ~PoolManager();
    void push(AutoreleasePool* pool) { m_releasePoolStack.push_back(pool); }
    void pop() { m_releasePoolStack.pop_back(); }

    std::vector<AutoreleasePool*> m_releasePoolStack;
};

}  // namespace lumo2d
