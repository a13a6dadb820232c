#include "engine/base/AutoreleasePool.h"

#include "engine/base/PoolManager.h"
#include "engine/base/Ref.h"

namespace lumo2d {

AutoreleasePool::AutoreleasePool(const std::string& name) : m_name(name) {
    m_managedObjectArray.reserve(kReservedObjects);
    m_releasingArray.reserve(kReservedObjects);
    PoolManager::getInstance()->push(this);
}

AutoreleasePool::~AutoreleasePool() {
    // Destructors run by a clear may autorelease again; nothing may be left behind when the pool goes.
    while (!m_managedObjectArray.empty()) {
        clear();
    }
    PoolManager::getInstance()->pop();
}

void AutoreleasePool::clear() {
    m_managedObjectArray.swap(m_releasingArray);
    for (Ref* object : m_releasingArray) {
        object->release();
    }
    m_releasingArray.clear();
}

}  // namespace lumo2d
