#pragma once
// Holds the references that objects gave up with autorelease and releases each once per clear, in the
// order they were added. A pool pushes itself on the pool manager's stack when made and pops itself when
// destroyed. An object autoreleased while the pool is being cleared waits for the next clear.

#include <string>
#include <vector>

namespace lumo2d {

class Ref;

class AutoreleasePool {
public:
    static constexpr size_t kReservedObjects = 150;

    explicit AutoreleasePool(const std::string& name);
    AutoreleasePool(const AutoreleasePool&) = delete;
    AutoreleasePool& operator=(const AutoreleasePool&) = delete;
    ~AutoreleasePool();

    void addObject(Ref* object) { m_managedObjectArray.push_back(object); }
    void clear();

    const std::string& getName() const { return m_name; }
    size_t getObjectCount() const { return m_managedObjectArray.size(); }

private:
    std::vector<Ref*> m_managedObjectArray;
    std::vector<Ref*> m_releasingArray;  // trades places with the managed list during clear
    std::string m_name;
};

}  // namespace lumo2d
