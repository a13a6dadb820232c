#pragma once
// The intrusive reference count every engine object carries. A Ref starts with count 1; release
// destroys it when the count reaches 0; autorelease hands that first reference to the current pool,
// which releases it at the end of the frame. Counts are main-thread only; ids may be taken on any thread.

namespace lumo2d {

class Ref {
public:
    Ref();
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    virtual ~Ref();

    void retain() { ++m_referenceCount; }
    void release();
    Ref* autorelease();
    unsigned int getReferenceCount() const { return m_referenceCount; }

    unsigned int m_ID;               // process-wide, the first object gets 1
    int m_scriptId = 0;              // non-zero only when a script engine bound an object to this one
    void* m_scriptObject = nullptr;  // that engine's object

protected:
    unsigned int m_referenceCount = 1;
};

// Points `slot` at `object` (which may be null), taking a reference to it and giving up the one
// held before; assigning the object already held changes nothing.
template <class T>
void assignRetained(T*& slot, T* object) {
    if (object != nullptr) {
        object->retain();
    }
    if (slot != nullptr) {
        slot->release();
    }
    slot = object;
}

}  // namespace lumo2d
