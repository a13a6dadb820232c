/*
 * Implements a tagged union: numbers and booleans sit in the field itself, while strings and
 * containers are heap objects the value owns. The type tag says which member is live, so field and
 * tag must change together. Copies are deep, moves hand the pointer over, and clear() frees it and
 * returns to NONE. Mutable container accessors first turn the value into that type through
 * reset(), while the const ones leave it alone and fall back to shared empty containers.
 */
#include "engine/base/Value.h"

#include "engine/base/StringUtils.h"

#include <climits>
#include <cmath>
#include <cstdlib>

namespace lumo2d {

// Initialised at compile time, so static initialisers elsewhere can already refer to it.
constinit const Value Value::Null;

namespace {

// Truncates toward zero; out-of-range values saturate and NaN gives 0.
int saturatingInt(double v) {
    // NaN fails both range tests below and would reach the cast, where the result is undefined.
    if (std::isnan(v)) {
        return 0;
    }
    if (v >= 2147483648.0) {
        return INT_MAX;
    }
    // The bounds allow for truncation: -2147483648.5 still truncates to INT_MIN, and 2147483647.9
    // to INT_MAX, so both may be cast.
    if (v <= -2147483649.0) {
        return INT_MIN;
    }
    return static_cast<int>(v);
}

// Writes text after depth tabs.
void appendLine(std::string& out, int depth, const std::string& text) {
    if (depth > 0) {
        out.append(static_cast<size_t>(depth), '\t');
    }
    out += text;
}

// Declared ahead because describeMap and describe call each other for nested containers.
void describe(const Value& v, int depth, std::string& out);

// Serves both map types; keyText turns a key into text. Entries come out in the map's own
// iteration order.
template <typename Map, typename KeyText>
void describeMap(const Map& map, int depth, std::string& out, KeyText keyText) {
    // A nested container follows "key: " and so starts on a new line; at depth 0 getDescription
    // has already written one.
    if (depth >= 1) {
        out += "\n";
    }
    appendLine(out, depth, "{\n");
    for (const auto& [key, value] : map) {
        appendLine(out, depth + 1, keyText(key));
        out += ": ";
        describe(value, depth + 1, out);
    }
    appendLine(out, depth, "}\n");
}

void describe(const Value& v, int depth, std::string& out) {
    switch (v.getType()) {
        case Value::Type::VECTOR: {
            if (depth >= 1) {
                out += "\n";
            }
            appendLine(out, depth, "[\n");
            int i = 0;
            for (const Value& element : v.asValueVector()) {
                appendLine(out, depth + 1, std::to_string(i++));
                out += ": ";
                describe(element, depth + 1, out);
            }
            appendLine(out, depth, "]\n");
            break;
        }
        case Value::Type::MAP:
            describeMap(v.asValueMap(), depth, out, [](const std::string& key) { return key; });
            break;
        case Value::Type::INT_KEY_MAP:
            describeMap(v.asIntKeyMap(), depth, out, [](int key) { return std::to_string(key); });
            break;
        default:
            out += v.asString();
            out += "\n";
            break;
    }
}

}  // namespace

Value::Value(unsigned char v) : m_field{}, m_type(Type::BYTE) {
    m_field.byteVal = v;
}
Value::Value(int v) : m_field{}, m_type(Type::INTEGER) {
    m_field.intVal = v;
}
Value::Value(float v) : m_field{}, m_type(Type::FLOAT) {
    m_field.floatVal = v;
}
Value::Value(double v) : m_field{}, m_type(Type::DOUBLE) {
    m_field.doubleVal = v;
}
Value::Value(bool v) : m_field{}, m_type(Type::BOOLEAN) {
    m_field.boolVal = v;
}

// A null pointer gives an empty STRING, not NONE.
Value::Value(const char* v) : m_field{}, m_type(Type::STRING) {
    m_field.strVal = new std::string();
    if (v != nullptr) {
        *m_field.strVal = v;
    }
}

Value::Value(const std::string& v) : m_field{}, m_type(Type::STRING) {
    m_field.strVal = new std::string(v);
}
Value::Value(const ValueVector& v) : m_field{}, m_type(Type::VECTOR) {
    m_field.vectorVal = new ValueVector(v);
}
Value::Value(const ValueMap& v) : m_field{}, m_type(Type::MAP) {
    m_field.mapVal = new ValueMap(v);
}
Value::Value(ValueMap&& v) : m_field{}, m_type(Type::MAP) {
    m_field.mapVal = new ValueMap(std::move(v));
}
Value::Value(const ValueMapIntKey& v) : m_field{}, m_type(Type::INT_KEY_MAP) {
    m_field.intKeyMapVal = new ValueMapIntKey(v);
}

Value::Value(const Value& other) : m_field{}, m_type(other.m_type) {
    switch (other.m_type) {
        case Type::STRING:
            m_field.strVal = new std::string(*other.m_field.strVal);
            break;
        case Type::VECTOR:
            m_field.vectorVal = new ValueVector(*other.m_field.vectorVal);
            break;
        case Type::MAP:
            m_field.mapVal = new ValueMap();
            // Set while the map is still empty, so the entries go in under the source's limit.
            m_field.mapVal->max_load_factor(other.m_field.mapVal->max_load_factor());
            *m_field.mapVal = *other.m_field.mapVal;
            break;
        case Type::INT_KEY_MAP:
            m_field.intKeyMapVal = new ValueMapIntKey();
            m_field.intKeyMapVal->max_load_factor(other.m_field.intKeyMapVal->max_load_factor());
            *m_field.intKeyMapVal = *other.m_field.intKeyMapVal;
            break;
        default:
            // The remaining types own nothing, so copying the whole union is enough.
            m_field = other.m_field;
            break;
    }
}
Value::Value(Value&& other) noexcept : m_field(other.m_field), m_type(other.m_type) {
    // Without this both values would delete the same object.
    other.m_field.zero = 0;
    other.m_type = Type::NONE;
}
Value::~Value() {
    clear();
}

// other may live inside this value's own container, which clear() frees: copy it out first.
Value& Value::operator=(const Value& other) {
    if (this == &other) {
        return *this;
    }
    // The copy is finished before this value is touched, so an allocation that throws leaves it
    // unchanged.
    Value copy(other);
    return *this = std::move(copy);
}

// Same for moves: take other's payload before clear() can free the container it sits in.
Value& Value::operator=(Value&& other) noexcept {
    if (this == &other) {
        return *this;
    }
    const Field field = other.m_field;
    const Type type = other.m_type;
    // When an element of this value's own vector is moved into it, clear() destroys that element
    // too; marked NONE, it no longer frees the payload saved above.
    other.m_field.zero = 0;
    other.m_type = Type::NONE;
    clear();
    m_field = field;
    m_type = type;
    return *this;
}

int Value::asInt() const {
    switch (m_type) {
        case Type::BYTE:
            return m_field.byteVal;
        case Type::INTEGER:
            return m_field.intVal;
        case Type::FLOAT:
            return saturatingInt(m_field.floatVal);
        case Type::DOUBLE:
            return saturatingInt(m_field.doubleVal);
        case Type::BOOLEAN:
            return m_field.boolVal ? 1 : 0;
        case Type::STRING:
            // atoi reads the leading digits and stops: "12abc" gives 12, "3.9" gives 3, and text
            // without a number 0.
            return std::atoi(m_field.strVal->c_str());
        default:
            return 0;
    }
}

// Every source type reaches float exactly through double, or by the same single rounding.
float Value::asFloat() const {
    return static_cast<float>(asDouble());
}

double Value::asDouble() const {
    switch (m_type) {
        case Type::BYTE:
            return m_field.byteVal;
        case Type::INTEGER:
            return m_field.intVal;
        case Type::FLOAT:
            return m_field.floatVal;
        case Type::DOUBLE:
            return m_field.doubleVal;
        case Type::BOOLEAN:
            return m_field.boolVal ? 1.0 : 0.0;
        case Type::STRING:
            // Keeps seven decimals, so "0.123456789" reads as 0.1234567.
            return utils::atof(m_field.strVal->c_str());
        default:
            return 0.0;
    }
}

bool Value::asBool() const {
    switch (m_type) {
        case Type::BYTE:
            return m_field.byteVal != 0;
        case Type::INTEGER:
            return m_field.intVal != 0;
        case Type::FLOAT:
            return m_field.floatVal != 0.0f;
        case Type::DOUBLE:
            return m_field.doubleVal != 0.0;
        case Type::BOOLEAN:
            return m_field.boolVal;
        case Type::STRING:
            // Only these two exact spellings are false; "False" and "0.0" count as true.
            return *m_field.strVal != "0" && *m_field.strVal != "false";
        default:
            return false;
    }
}

std::string Value::asString() const {
    switch (m_type) {
        case Type::BYTE:
            // A byte is taken as a character: 65 gives "A", not "65".
            return std::string(1, static_cast<char>(m_field.byteVal));
        case Type::INTEGER:
            return std::to_string(m_field.intVal);
        case Type::FLOAT:
            // Fixed decimals, so 0.5 gives "0.5000000".
            return formatString("%.7f", static_cast<double>(m_field.floatVal));
        case Type::DOUBLE:
            return formatString("%.16f", m_field.doubleVal);
        case Type::BOOLEAN:
            return m_field.boolVal ? "true" : "false";
        case Type::STRING:
            return *m_field.strVal;
        default:
            // Containers give no text here; getDescription spells them out.
            return std::string();
    }
}

// On a value of another type this discards the content and leaves an empty vector, so even a read
// through a non-const value can change it. The reference holds until the value is cleared,
// reassigned or changes type.
ValueVector& Value::asValueVector() {
    reset(Type::VECTOR);
    return *m_field.vectorVal;
}

const ValueVector& Value::asValueVector() const {
    // A wrong type gives the shared empty vector and leaves this value as it was.
    return m_type == Type::VECTOR ? *m_field.vectorVal : emptyValueVector();
}

ValueMap& Value::asValueMap() {
    reset(Type::MAP);
    return *m_field.mapVal;
}

const ValueMap& Value::asValueMap() const {
    return m_type == Type::MAP ? *m_field.mapVal : emptyValueMap();
}

ValueMapIntKey& Value::asIntKeyMap() {
    reset(Type::INT_KEY_MAP);
    return *m_field.intKeyMapVal;
}

const ValueMapIntKey& Value::asIntKeyMap() const {
    return m_type == Type::INT_KEY_MAP ? *m_field.intKeyMapVal : emptyValueMapIntKey();
}

// A map holding 1 under "a" gives a newline, "{", then a tab and "a: 1", then "}", each on its own
// line.
std::string Value::getDescription() const {
    std::string out = "\n";
    describe(*this, 0, out);
    return out;
}

// Deleting a container also destroys the values nested in it, which clear themselves in turn.
void Value::clear() {
    switch (m_type) {
        case Type::STRING:
            delete m_field.strVal;
            break;
        case Type::VECTOR:
            delete m_field.vectorVal;
            break;
        case Type::MAP:
            delete m_field.mapVal;
            break;
        case Type::INT_KEY_MAP:
            delete m_field.intKeyMapVal;
            break;
        default:
            break;
    }
    m_field.zero = 0;
    // With the tag at NONE, a second clear() frees nothing.
    m_type = Type::NONE;
}

void Value::reset(Type type) {
    // Keeps the content, so repeated asValueMap() calls go on filling the same map.
    if (m_type == type) {
        return;
    }
    clear();
    switch (type) {
        case Type::STRING:
            m_field.strVal = new std::string();
            break;
        case Type::VECTOR:
            m_field.vectorVal = new ValueVector();
            break;
        case Type::MAP:
            m_field.mapVal = new ValueMap();
            break;
        case Type::INT_KEY_MAP:
            m_field.intKeyMapVal = new ValueMapIntKey();
            break;
        default:
            break;
    }
    // Set last: if an allocation above throws, the value is still a valid NONE.
    m_type = type;
}

const ValueVector& Value::emptyValueVector() {
    // Built on the first call, so it is ready even during static initialisation, and shared by
    // later callers.
    static const ValueVector empty;
    return empty;
}

const ValueMap& Value::emptyValueMap() {
    static const ValueMap empty;
    return empty;
}

const ValueMapIntKey& Value::emptyValueMapIntKey() {
    static const ValueMapIntKey empty;
    return empty;
}

// Looks up without inserting. The result refers into the map, so it lasts only as long as that
// entry; a missing key gives Value::Null.
const Value& valueForKey(const ValueMap& map, const std::string& key) {
    auto it = map.find(key);
    return it == map.end() ? Value::Null : it->second;
}

}  // namespace lumo2d
