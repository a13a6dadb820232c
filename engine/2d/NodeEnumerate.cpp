/*
 * Finds nodes by name pattern and passes them to a callback. enumerateChildren rewrites the \"//\"
 * and \"/..\" forms into a plain list of levels, then walks the tree one level per pattern. A true
 * from the callback travels up through the recursion and ends the whole search.
 */
#include "engine/2d/Node.h"

#include <optional>
#include <vector>

// GCC 12 reports a false maybe-uninitialized inside libstdc++'s regex compiler at -O1.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <regex>

namespace lumo2d {

namespace {

// The "/"-separated levels of a search, each compiled the first time a child is matched against it.
class NamePatterns {
public:
    // A text without a slash gives one level; \"a/b\" gives \"a\" and \"b\".
    explicit NamePatterns(const std::string& pattern) {
        size_t start = 0;
        for (size_t slash = pattern.find('/'); slash != std::string::npos; slash = pattern.find('/', start)) {
            m_texts.push_back(pattern.substr(start, slash - start));
            start = slash + 1;
        }
        m_texts.push_back(pattern.substr(start));
        m_compiled.resize(m_texts.size());
    }

    size_t levels() const { return m_texts.size(); }

    // Because compiling waits for the first child at a level, a bad pattern throws only once a
    // child gets that far.
    bool matches(size_t level, const std::string& name) {
        if (!m_compiled[level]) {
            m_compiled[level].emplace(m_texts[level]);
        }
        return std::regex_match(name, *m_compiled[level]);
    }

private:
    std::vector<std::string> m_texts;
    std::vector<std::optional<std::regex>> m_compiled;
};

bool doEnumerate(const Node* node, NamePatterns& patterns, size_t level, const std::function<bool(Node*)>& callback) {
    bool last = level + 1 == patterns.levels();
    // Walks the live list, so a callback that wants to remove nodes should collect them and do so
    // after the search.
    for (Node* child : node->getChildren()) {
        if (!patterns.matches(level, child->getName())) {
            continue;
        }
        if (last ? callback(child) : doEnumerate(child, patterns, level + 1, callback)) {
            return true;
        }
    }
    return false;
}

bool doEnumerateRecursive(const Node* node, NamePatterns& patterns, const std::function<bool(Node*)>& callback) {
    if (doEnumerate(node, patterns, 0, callback)) {
        return true;
    }
    // The whole pattern is tried from this node first, then afresh from each child as a new
    // starting point.
    for (Node* child : node->getChildren()) {
        if (doEnumerateRecursive(child, patterns, callback)) {
            return true;
        }
    }
    return false;
}

}  // namespace

void Node::enumerateChildren(const std::string& name, const std::function<bool(Node*)>& callback) const {
    std::string pattern = name;
    bool searchRecursively = false;
    if (name.size() > 2) {
        size_t start = 0;
        size_t length = name.size();
        if (name.compare(0, 2, "//") == 0) {
            searchRecursively = true;
            start = 2;
            length -= 2;
        }
        bool searchFromParent = name.size() >= 4 && name.compare(name.size() - 3, 3, "/..") == 0;
        if (searchFromParent) {
            // In \"//..\" both markers share a slash: 2 characters remain after the prefix, and
            // subtracting 3 would wrap the unsigned length.
            length = length >= 3 ? length - 3 : 0;
        }
        pattern = name.substr(start, length);
        if (searchFromParent) {
            // \"x/..\" becomes \"[[:alnum:]]+/x\", two levels deep.
            pattern.insert(0, "[[:alnum:]]+/");
        }
    }
    NamePatterns patterns(pattern);
    if (searchRecursively) {
        doEnumerateRecursive(this, patterns, callback);
    } else {
        doEnumerate(this, patterns, 0, callback);
    }
}

}  // namespace lumo2d

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
