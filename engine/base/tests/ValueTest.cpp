/*
 * Pins down how a Value converts, copies, moves and describes itself. The scalar getters work on
 * any type by fixed rules, while the container getters depend on constness: on a const Value of
 * another kind they hand out an empty container, on a mutable one they turn the Value into that
 * kind. Assignment is tested where source and target overlap, since the old payload may own the
 * source. A moved-from Value is of type NONE and can still be read.
 */
#include "engine/base/Value.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <string>

using namespace lumo2d;

// Every type converts to every scalar type by fixed rules.
TEST(Value, ScalarConversions) {
    struct Case {
        Value value;
        int i;
        double d;
        bool b;
        std::string s;
    };
    // Floats print with seven decimals and doubles with sixteen, and conversion to int cuts toward
    // zero, so -3.99 gives -3. Text is parsed with seven fraction characters, which makes
    // "0.123456789" equal 0.1234567 as a number. Among these strings only "0" and exactly "false"
    // are false; an empty string is true. Containers convert to zero, false and empty text.
    const Case cases[] = {
        {Value(), 0, 0.0, false, ""},
        {Value(static_cast<unsigned char>(65)), 65, 65.0, true, "A"},
        {Value(-3), -3, -3.0, true, "-3"},
        {Value(1.5f), 1, 1.5, true, "1.5000000"},
        {Value(3.99f), 3, 3.99f, true, "3.9900000"},
        {Value(1.5), 1, 1.5, true, "1.5000000000000000"},
        {Value(-3.99), -3, -3.99, true, "-3.9900000000000002"},
        {Value(true), 1, 1.0, true, "true"},
        {Value(false), 0, 0.0, false, "false"},
        {Value("12abc"), 12, 12.0, true, "12abc"},
        {Value("abc"), 0, 0.0, true, "abc"},
        {Value("0.123456789"), 0, 0.1234567, true, "0.123456789"},
        {Value("0"), 0, 0.0, false, "0"},
        {Value("false"), 0, 0.0, false, "false"},
        {Value("False"), 0, 0.0, true, "False"},
        {Value("no"), 0, 0.0, true, "no"},
        {Value(""), 0, 0.0, true, ""},
        {Value(static_cast<const char*>(nullptr)), 0, 0.0, true, ""},
        {Value(ValueVector{Value(1)}), 0, 0.0, false, ""},
        {Value(ValueMap{{"a", Value(1)}}), 0, 0.0, false, ""},
        {Value(ValueMapIntKey{{1, Value(1)}}), 0, 0.0, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.s);
        EXPECT_EQ(c.value.asInt(), c.i);
        EXPECT_DOUBLE_EQ(c.value.asDouble(), c.d);
        EXPECT_FLOAT_EQ(c.value.asFloat(), static_cast<float>(c.d));
        EXPECT_EQ(c.value.asBool(), c.b);
        EXPECT_EQ(c.value.asString(), c.s);
    }
}

// Out-of-range floats saturate instead of overflowing; NaN is 0 but true.
TEST(Value, IntConversionSaturates) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Converting a floating value outside the range of int is undefined in C++, so the limits have
    // to be applied before the cast, not after it.
    EXPECT_EQ(Value(1e20f).asInt(), INT_MAX);
    EXPECT_EQ(Value(-1e20f).asInt(), INT_MIN);
    EXPECT_EQ(Value(1e300).asInt(), INT_MAX);
    // The fraction is cut off, so this value and the next still land exactly on the limits of int.
    EXPECT_EQ(Value(-2147483648.9).asInt(), INT_MIN);
    EXPECT_EQ(Value(2147483647.9).asInt(), INT_MAX);
    // NaN fails every ordered comparison, so clamping between two limits does not catch it and it
    // needs a case of its own.
    EXPECT_EQ(Value(nan).asInt(), 0);
    EXPECT_EQ(Value(static_cast<float>(nan)).asInt(), 0);
    EXPECT_TRUE(Value(nan).asBool());
}

TEST(Value, CopiesAreDeepAndMovesEmptyTheSource) {
    Value original(ValueMap{{"a", Value(1)}});
    Value copy(original);
    // Changing one entry and adding another in the copy must leave the original with its single
    // entry and the value 1.
    copy.asValueMap()["a"] = Value(2);
    copy.asValueMap()["b"] = Value("x");
    EXPECT_EQ(original.asValueMap().size(), 1u);
    EXPECT_EQ(original.asValueMap().at("a").asInt(), 1);

    Value assigned(ValueVector{Value(5)});
    // The target holds a vector here, so its old payload has to be dropped and its type changed
    // before the map is in place.
    assigned = original;  // type change
    EXPECT_EQ(assigned.getType(), Value::Type::MAP);
    EXPECT_EQ(assigned.asValueMap().at("a").asInt(), 1);

    Value text("hello");
    Value moved(std::move(text));
    EXPECT_EQ(text.getType(), Value::Type::NONE);  // NOLINT(bugprone-use-after-move)
    EXPECT_EQ(text.asString(), "");
    EXPECT_EQ(moved.asString(), "hello");

    Value target(7);
    target = std::move(moved);
    EXPECT_EQ(target.asString(), "hello");
    EXPECT_EQ(moved.getType(), Value::Type::NONE);  // NOLINT(bugprone-use-after-move)
}

TEST(Value, SelfAssignmentChangesNothing) {
    Value v(ValueVector{Value("a"), Value(2)});
    Value& alias = v;
    v = alias;
    // Moving a value onto itself must keep its payload; emptying the target before taking from the
    // source would lose the vector.
    v = std::move(alias);
    ASSERT_EQ(v.getType(), Value::Type::VECTOR);
    ASSERT_EQ(v.asValueVector().size(), 2u);
    EXPECT_EQ(v.asValueVector()[0].asString(), "a");
}

// A value assigned from an element of its own container keeps that element, copied or moved.
TEST(Value, AssignsFromAnElementOfItsOwnContainer) {
    const auto inVector = [] { return Value(ValueVector{Value("kept"), Value(2)}); };
    const auto inMap = [] { return Value(ValueMap{{"k", Value("kept")}}); };
    const auto inIntKeyMap = [] { return Value(ValueMapIntKey{{4, Value("kept")}}); };
    struct Case {
        const char* name;
        Value (*make)();
        Value& (*element)(Value&);
    };
    // The unary plus turns a lambda without captures into a plain function pointer, the type of
    // the make field. The element functions return a reference into the value, not a copy, which
    // is what makes source and target overlap.
    const Case cases[] = {
        {"vector", +inVector, [](Value& v) -> Value& { return v.asValueVector()[0]; }},
        {"map", +inMap, [](Value& v) -> Value& { return v.asValueMap()["k"]; }},
        {"int-key map", +inIntKeyMap, [](Value& v) -> Value& { return v.asIntKeyMap()[4]; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Value copied = c.make();
        // The source lives inside the container that this assignment replaces. The element has to
        // be secured before the old container is destroyed, or it would be read after its memory
        // is gone.
        copied = c.element(copied);
        EXPECT_EQ(copied.asString(), "kept");

        Value moved = c.make();
        moved = std::move(c.element(moved));
        EXPECT_EQ(moved.asString(), "kept");
    }
}

// Asking for a container of another kind never reads the payload as one.
TEST(Value, ContainerGettersOnOtherTypes) {
    const Value five(5);
    EXPECT_TRUE(five.asValueMap().empty());
    EXPECT_TRUE(five.asValueVector().empty());
    EXPECT_TRUE(five.asIntKeyMap().empty());
    // The const getter returns one shared empty map, so no memory is set aside and the 5 stays as
    // it was.
    EXPECT_EQ(&five.asValueMap(), &Value::emptyValueMap());
    EXPECT_EQ(five.asInt(), 5);

    Value mutableFive(5);
    // On a mutable Value the getter discards the 5 and makes an empty map before the entry is
    // added. Even a mere look through this overload loses a payload of another kind.
    mutableFive.asValueMap()["k"] = Value(1);
    EXPECT_EQ(mutableFive.getType(), Value::Type::MAP);
    EXPECT_EQ(mutableFive.asValueMap().size(), 1u);
    EXPECT_TRUE(Value::emptyValueMap().empty());

    Value list(ValueVector{Value(1)});
    list.asValueVector().push_back(Value(2));  // same kind: kept
    EXPECT_EQ(list.asValueVector().size(), 2u);
    EXPECT_TRUE(Value::Null.asValueVector().empty());
}

TEST(Value, Descriptions) {
    EXPECT_EQ(Value(5).getDescription(), "\n5\n");
    EXPECT_EQ(Value(ValueMap{{"a", Value(1)}}).getDescription(), "\n{\n\ta: 1\n}\n");
    // A description begins and ends with a line break. A nested container starts on its own line
    // below its key or index, one tab deeper than the container that holds it.
    EXPECT_EQ(Value(ValueVector{Value(ValueVector{Value(1)})}).getDescription(), "\n[\n\t0: \n\t[\n\t\t0: 1\n\t]\n]\n");
    EXPECT_EQ(Value(ValueMapIntKey{{3, Value("x")}}).getDescription(), "\n{\n\t3: x\n}\n");
    EXPECT_EQ(Value(ValueMap{{"m", Value(ValueMap{{"k", Value(true)}})}}).getDescription(),
              "\n{\n\tm: \n\t{\n\t\tk: true\n\t}\n}\n");
}

TEST(Value, ResetKeepsSameTypeAndClearFrees) {
    Value v(ValueVector{Value(1)});
    // Resetting to the type already held changes nothing, so the element survives. Emptying a
    // vector needs clear() or a change through asValueVector().
    v.reset(Value::Type::VECTOR);
    EXPECT_EQ(v.asValueVector().size(), 1u);
    v.reset(Value::Type::STRING);
    EXPECT_EQ(v.getType(), Value::Type::STRING);
    EXPECT_EQ(v.asString(), "");
    v.clear();
    EXPECT_EQ(v.getType(), Value::Type::NONE);
}
