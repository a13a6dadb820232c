#include "engine/base/PoolManager.h"

namespace lumo2d {

namespace {
PoolManager* s_singleInstance = nullptr;
}  // namespace

PoolManager* PoolManager::getInstance() {
    if (s_singleInstance == nullptr) {
        s_singleInstance = new PoolManager();
        new AutoreleasePool("lumo2d autorelease pool");  // pushes itself; the manager deletes it
    }
    return s_singleInstance;
}

void PoolManager::destroyInstance() {
    // The pools' destructors still reach the manager through getInstance, so forget it only afterwards.
    delete s_singleInstance;
    s_singleInstance = nullptr;
}

PoolManager::PoolManager() {
    m_releasePoolStack.reserve(10);
}

PoolManager::~PoolManager() {
    while (!m_releasePoolStack.empty()) {
        delete m_releasePoolStack.back();
    }
}

}  // namespace lumo2d
