#pragma once
// One object group of a tile map: its name, its offset in pixels (already applied to the positions
// and points of its objects), its properties and one dictionary per object, in document order.

#include "engine/base/Ref.h"
#include "engine/base/Value.h"
#include "engine/base/Vec2.h"

#include <string>

namespace lumo2d {

class TMXObjectGroup : public Ref {
public:
    TMXObjectGroup() = default;
    ~TMXObjectGroup() override = default;

    const std::string& getGroupName() const { return m_groupName; }
    void setGroupName(const std::string& name) { m_groupName = name; }
    const Vec2& getPositionOffset() const { return m_positionOffset; }
    void setPositionOffset(const Vec2& offset) { m_positionOffset = offset; }
    ValueMap& getProperties() { return m_properties; }
    ValueVector& getObjects() { return m_objects; }

private:
    std::string m_groupName;
    Vec2 m_positionOffset;
    ValueMap m_properties;
    ValueVector m_objects;  // each a ValueMap
};

}  // namespace lumo2d
