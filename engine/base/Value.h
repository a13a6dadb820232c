#pragma once
// The engine's dynamically typed value: a scalar, a string, a list, or a map keyed by string
// or int. Property lists and the configuration are read into trees of values. Every value
// converts to every scalar type without failing; copies are deep, and a moved-from value is
// NONE. Asking a value for a container of another kind never reads its payload as one.

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace lumo2d {

class Value;

using ValueVector = std::vector<Value>;
using ValueMap = std::unordered_map<std::string, Value>;
using ValueMapIntKey = std::unordered_map<int, Value>;

class Value {
public:
    enum class Type : uint32_t {
        NONE = 0,
        BYTE = 1,
        INTEGER = 2,
        FLOAT = 3,
        DOUBLE = 4,
        BOOLEAN = 5,
        STRING = 6,
        VECTOR = 7,
        MAP = 8,
        INT_KEY_MAP = 9,
    };

    static const Value Null;

    constexpr Value() : m_field{}, m_type(Type::NONE) {}
    explicit Value(unsigned char v);
    explicit Value(int v);
    explicit Value(float v);
    explicit Value(double v);
    explicit Value(bool v);
    explicit Value(const char* v);
    explicit Value(const std::string& v);
    explicit Value(const ValueVector& v);
    explicit Value(const ValueMap& v);
    explicit Value(ValueMap&& v);
    explicit Value(const ValueMapIntKey& v);
    Value(const Value& other);
    Value(Value&& other) noexcept;
    ~Value();

    Value& operator=(const Value& other);
    Value& operator=(Value&& other) noexcept;

    Type getType() const { return m_type; }

    int asInt() const;
    float asFloat() const;
    double asDouble() const;
    bool asBool() const;
    std::string asString() const;

    // Const forms give a shared empty container when the type differs; the others first reset
    // the value to an empty container of that kind.
    ValueVector& asValueVector();
    const ValueVector& asValueVector() const;
    ValueMap& asValueMap();
    const ValueMap& asValueMap() const;
    ValueMapIntKey& asIntKeyMap();
    const ValueMapIntKey& asIntKeyMap() const;

    std::string getDescription() const;

    void clear();
    void reset(Type type);

    static const ValueVector& emptyValueVector();
    static const ValueMap& emptyValueMap();
    static const ValueMapIntKey& emptyValueMapIntKey();

private:
    union Field {
        uint64_t zero;
        unsigned char byteVal;
        int intVal;
        float floatVal;
        double doubleVal;
        bool boolVal;
        std::string* strVal;
        ValueVector* vectorVal;
        ValueMap* mapVal;
        ValueMapIntKey* intKeyMapVal;
    };

    Field m_field;
    Type m_type;
};

// The value stored under key, or Value::Null; unlike operator[] it never inserts.
const Value& valueForKey(const ValueMap& map, const std::string& key);

}  // namespace lumo2d
