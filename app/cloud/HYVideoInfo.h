#pragma once
// A URL-encoded video-information text as a tree of named values: entries separated by ",",
// fields by "&", names from values by "="; a field's decoded value may hold a further list, which
// becomes its children. Percent escapes are replaced as UTF-8 ("+" stays); an invalid escape
// leaves no value.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class HYVideoInfo {
public:
    static std::shared_ptr<HYVideoInfo> create(const std::string& text);

    // The text split at every ","; when that gives one piece, at every "&" instead.
    static std::vector<std::string> separateContents(const std::string& text);
    void addChildInfosFromStrings(const std::vector<std::string>& texts);
    // The first direct child of that name.
    std::shared_ptr<HYVideoInfo> childWithName(const std::string& name) const;

    const std::optional<std::string>& name() const { return m_name; }
    void setName(std::optional<std::string> name) { m_name = std::move(name); }
    const std::optional<std::string>& value() const { return m_value; }
    void setValue(std::optional<std::string> value) { m_value = std::move(value); }
    const std::vector<std::shared_ptr<HYVideoInfo>>& children() const { return m_children; }
    void setChildren(std::vector<std::shared_ptr<HYVideoInfo>> children) { m_children = std::move(children); }
    // Set once, when made.
    bool isLeaf() const { return m_isLeaf; }
    void setIsLeaf(bool leaf) { m_isLeaf = leaf; }
    uint64_t childCount() const { return m_childCount; }
    void setChildCount(uint64_t count) { m_childCount = count; }

private:
    HYVideoInfo() = default;
    void initWithString(const std::string& text);

    std::optional<std::string> m_name;
    std::optional<std::string> m_value;
    std::vector<std::shared_ptr<HYVideoInfo>> m_children;
    bool m_isLeaf = true;
    uint64_t m_childCount = 0;
};
