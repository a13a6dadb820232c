#pragma once
// The layer graph of layers.json checked against the code: every include of a project file (written
// "..." or <...>) and every CMake link between project targets (private, public or interface, and
// inside generator expressions whatever their condition) must point down the graph. A layer may use
// itself and the layers it names in "uses", and what those use in turn; code under a folder's
// tests/ may also use its layer's "tests_use" and the "every_test_uses" layers, as may all code of a
// layer marked "test_code". Production code never includes test code, and every C++ file belongs
// to some layer.

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace layers {

struct Layer {
    std::vector<std::string> folders;
    std::vector<std::string> uses;
    std::vector<std::string> testsUse;
    // All of the layer's code counts as test code (the benchmarks).
    bool testCode = false;
};

class LayerGraph {
public:
    // Reads layers.json; what is wrong with the file itself (unknown names, a cycle) is in problems().
    explicit LayerGraph(const std::filesystem::path& layersFile);

    // Checks every C++ file under `root` (build folders, hidden folders, resources/ and tests/data/
    // left out); each fault is one line naming the file, the include and the edge.
    std::vector<std::string> checkIncludes(const std::filesystem::path& root) const;
    // Checks the links listed in `linksFile`, one target a line: name, type, folder and its links
    // separated by ';' (as cmake/LayerLinks.cmake writes them); a generator expression counts as a
    // link to every target it names.
    std::vector<std::string> checkLinks(const std::filesystem::path& linksFile) const;

    const std::vector<std::string>& problems() const { return m_problems; }

private:
    struct Owner {
        std::string layer;
        bool test = false;
    };
    // The layer whose folder holds the file (the deepest folder wins), and whether it is test code.
    bool ownerOf(const std::string& relativeFile, Owner& owner) const;
    bool allows(const Owner& from, const std::string& to) const;
    std::set<std::string> reach(const std::vector<std::string>& start) const;

    std::map<std::string, Layer> m_layers;
    std::vector<std::string> m_everyTestUses;
    std::vector<std::string> m_problems;
    // What each layer's code, or its test code, may use.
    mutable std::map<std::pair<std::string, bool>, std::set<std::string>> m_allowed;
};

}  // namespace layers
