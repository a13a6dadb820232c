/*
 * Checks the tree that HYVideoInfo parses from a text, by writing it out as one line, and the
 * lookup of children by name.
 */
#include "app/cloud/HYVideoInfo.h"

#include <gtest/gtest.h>

namespace {

// A node as "name=value[child,child]", "-" for no name or no value.
std::string shape(const HYVideoInfo& node) {
    std::string text = node.name().value_or("-") + "=" + node.value().value_or("-");
    if (!node.children().empty()) {
        text += "[";
        for (size_t i = 0; i < node.children().size(); ++i) {
            text += (i ? "," : "") + shape(*node.children()[i]);
        }
        text += "]";
    }
    EXPECT_EQ(node.isLeaf(), node.children().empty());
    EXPECT_EQ(node.childCount(), node.children().size());
    return text;
}

TEST(HYVideoInfo, ParsesNestedEncodedLists) {
    struct Case {
        std::string text;
        std::string tree;
    };
    // A comma splits before "&" does, and a decoded value is parsed again for children. "-=" is an
    // empty value, while "-=-" is no value at all, as broken percent escapes give. A "+" stays a
    // plus.
    const Case cases[] = {
        {"a=1&b=2", "-=a=1&b=2[a=1,b=2]"},
        {"a=1&b=2,a=3&b=4", "-=a=1&b=2,a=3&b=4[-=a=1&b=2[a=1,b=2],-=a=3&b=4[a=3,b=4]]"},
        {"fmt=itag%3D22%26url%3Dx", "fmt=itag=22&url=x[itag=22,url=x]"},
        {"k=v=w", "-=k=v=w"},
        {"", "-="},
        {"a=1%ZZ", "a=-"},
        {"%4", "-=-"},
        {"t=a+b%20c", "t=a+b c"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(shape(*HYVideoInfo::create(c.text)), c.tree) << c.text;
    }
    // With "a" present twice the first one is found, and case matters.
    auto tree = HYVideoInfo::create("a=1&b=2&a=3");
    ASSERT_TRUE(tree->childWithName("a"));
    EXPECT_EQ(tree->childWithName("a")->value(), "1");
    EXPECT_FALSE(tree->childWithName("A"));
}

}  // namespace
