/*
 * Interprets a node record in place, with the loader supplying strings and attribute records. The
 * signs of the two indexes choose the shape: an object index alone is an object, neither is an
 * array, both are a value described by an attribute record, and an attribute index alone is a
 * value that carries its own type and name. Offsets are not tested here, so the loader passed in
 * must be the one that checked the node.
 */
#include "engine/studio/UibNode.h"

#include "engine/studio/UibLoader.h"

#include <cstring>

namespace lumostudio {

namespace {

// Node fields.
constexpr size_t kUibNodeObjectIndexField = 0;
constexpr size_t kUibNodeAttributeIndexField = 2;
// Holds the number of children, or the value type in a node that has only an attribute index.
constexpr size_t kUibNodeCountField = 4;
constexpr size_t kUibNodeValueField = 8;
// Holds the offset of the first child in the node area, or a name's offset in the pool when only
// the attribute index is present.
constexpr size_t kUibNodeLastField = 12;

// An attribute's type character is this plus the value type.
constexpr int kUibNodeTypeBase = 'N';

}  // namespace

int16_t UibNode::objectIndex() const {
    return UibLoader::readI16(m_record + kUibNodeObjectIndexField);
}

int16_t UibNode::attributeIndex() const {
    return UibLoader::readI16(m_record + kUibNodeAttributeIndexField);
}

uint8_t UibNode::countByte() const {
    return m_record[kUibNodeCountField];
}

uint32_t UibNode::valueOffset() const {
    return UibLoader::readU32(m_record + kUibNodeValueField);
}

uint32_t UibNode::lastField() const {
    return UibLoader::readU32(m_record + kUibNodeLastField);
}

// Booleans are told by their raw text: "0" is false, anything else true.
int UibNode::booleanType(const UibLoader* loader) const {
    return std::strcmp(loader->stringAt(valueOffset()), "0") == 0 ? kFalse : kTrue;
}

int UibNode::getType(const UibLoader* loader) const {
    const int16_t object = objectIndex();
    const int16_t attribute = attributeIndex();
    if (attribute < 0) {
        return object >= 0 ? kObject : kArray;
    }
    if (object >= 0) {
        const signed char type = loader->attributeType(object, attribute);
        // Either boolean letter says only that the value is a boolean; its text decides which.
        // Other letters count from 'N', so 'Q' gives 3.
        return type == kUibNodeTypeBase + kFalse || type == kUibNodeTypeBase + kTrue ? booleanType(loader)
                                                                                     : type - kUibNodeTypeBase;
    }
    const int type = countByte();
    return type == kFalse || type == kTrue ? booleanType(loader) : type;
}

const char* UibNode::getName(const UibLoader* loader) const {
    const int16_t object = objectIndex();
    const int16_t attribute = attributeIndex();
    if (object >= 0 && attribute >= 0) {
        return loader->attributeName(object, attribute);
    }
    if (object >= 0) {
        // An object's own value string serves as its name, and the name in its description stands
        // in when that string is empty.
        const char* value = loader->stringAt(valueOffset());
        return value[0] != '\0' ? value : loader->descriptionName(object);
    }
    if (attribute >= 0) {
        return loader->stringAt(lastField());
    }
    return loader->stringAt(valueOffset());
}

const char* UibNode::getValue(const UibLoader* loader) const {
    const char* value = loader->stringAt(valueOffset());
    // A string value spelled "null" reads as empty, while other types keep the word. The type is
    // looked up only after the text matches.
    if (std::strcmp(value, "null") == 0 && getType(loader) == kString) {
        return "";
    }
    return value;
}

uint8_t UibNode::getChildNum() const {
    // In an undescribed value this byte is not a child count, so returning it would invent
    // children.
    return isUndescribedValue() ? 0 : countByte();
}

const UibNode* UibNode::getChildArray(const UibLoader* loader) const {
    // The children lie one after another, so the first one's address and getChildNum describe the
    // whole run.
    return getChildNum() == 0 ? nullptr : loader->nodeAt(lastField());
}

}  // namespace lumostudio
