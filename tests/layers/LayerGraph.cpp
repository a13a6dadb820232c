/*
 * Checks that a source tree keeps to the layers described in a JSON file: code may depend on its
 * own layer and on those reachable through "uses", while tests get extra starting points. The
 * constructor loads the description and collects its faults in m_problems. checkIncludes() then
 * walks the sources and checkLinks() reads a list of build targets. Both ask ownerOf() which layer
 * each side belongs to, or match a name against the layers, and let allows() judge the edge, which
 * it does from a cached result of reach().
 */
#include "tests/layers/LayerGraph.h"

#include "platform/foundation/Value.h"

#include <fstream>
#include <sstream>
#include <string_view>

namespace layers {

namespace fs = std::filesystem;

namespace {

// A file that cannot be opened reads as empty text, so callers cannot tell it from an empty file.
std::string readFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A missing key counts as an empty list, so a layer may leave out what it does not need.
std::vector<std::string> strings(const plat::Value& layer, const char* key) {
    std::vector<std::string> out;
    for (const auto& item : layer.get(key, plat::Value(Json::arrayValue))) {
        out.push_back(item.asString());
    }
    return out;
}

bool isSource(const fs::path& file) {
    static const std::set<std::string> extensions{".h", ".hpp", ".c", ".cpp", ".inl"};
    return extensions.count(file.extension().string()) > 0;
}

// The name tests hold at any depth and "build" is only a prefix, so "app/build-debug" is skipped
// as well. The two full paths match only at the root of the tree.
bool skipped(const std::string& relativeFolder) {
    const std::string name = fs::path(relativeFolder).filename().string();
    return name.starts_with(".") || name.starts_with("build") || relativeFolder == "resources" ||
           relativeFolder == "tests/data";
}

struct Included {
    std::string name;
    bool angled = false;  // <file> rather than "file"
};

// The file of `#include "file"` or `#include <file>`, else an empty name.
Included includedName(std::string_view line) {
    auto skipSpace = [&line] {
        while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) {
            line.remove_prefix(1);
        }
    };
    skipSpace();
    if (!line.starts_with('#')) {
        return {};
    }
    line.remove_prefix(1);
    skipSpace();
    // White space may stand before and after the '#', so "  #  include <a/b.h>" gives "a/b.h",
    // angled. "#include_next" and an include through a macro end in an empty name, as neither has
    // a quote or '<' next.
    if (!line.starts_with("include")) {
        return {};
    }
    line.remove_prefix(7);
    skipSpace();
    if (line.empty() || (line.front() != '"' && line.front() != '<')) {
        return {};
    }
    const bool angled = line.front() == '<';
    line.remove_prefix(1);
    const size_t end = line.find(angled ? '>' : '"');
    if (end == std::string_view::npos) {
        return {};
    }
    return {std::string(line.substr(0, end)), angled};
}

// Every name a link item mentions, generator expressions unwrapped whatever their condition:
// "$<LINK_LIBRARY:WHOLE_ARCHIVE,lib>", "$<LINK_ONLY:lib>" and "$<$<BOOL:ON>:lib>" all name lib (a
// condition false here may be true in another tree).
std::vector<std::string> linkedNames(const std::string& item) {
    std::vector<std::string> names;
    std::string name;
    for (size_t i = 0; i <= item.size(); ++i) {
        // The extra round past the end acts as a separator and flushes the last name.
        // "$<LINK_ONLY:lib>" gives "LINK_ONLY" and "lib"; the keyword drops out later, because
        // checkLinks() looks only at names of layers.
        const char c = i < item.size() ? item[i] : ';';
        if (c == '$' && i + 1 < item.size() && item[i + 1] == '<') {
            ++i;
        } else if (c == '>' || c == ':' || c == ',' || c == ';' || c == ' ') {
            if (!name.empty()) {
                names.push_back(name);
            }
            name.clear();
        } else {
            name += c;
        }
    }
    return names;
}

}  // namespace

// Faults in the description are collected instead of thrown. Text that does not parse leaves the
// graph without layers, so the problems should be looked at before the checks are trusted.
LayerGraph::LayerGraph(const fs::path& layersFile) {
    auto file = plat::parseJson(readFile(layersFile), true);
    if (!file) {
        m_problems.push_back(layersFile.string() + ": not JSON");
        return;
    }
    m_everyTestUses = strings(*file, "every_test_uses");
    const plat::Value& layers = file->get("layers", plat::Value(Json::objectValue));
    for (const auto& name : layers.getMemberNames()) {
        const plat::Value& layer = layers[name];
        m_layers[name] = {strings(layer, "folders"), strings(layer, "uses"), strings(layer, "tests_use"),
                          layer.get("test_code", false).asBool()};
    }
    // An unknown name is noted but stays in the lists; reach() copes with it by going no further
    // from there.
    auto known = [&](const std::string& from, const std::vector<std::string>& names) {
        for (const auto& name : names) {
            if (!m_layers.count(name)) {
                m_problems.push_back(from + " names an unknown layer " + name);
            }
        }
    };
    known("every_test_uses", m_everyTestUses);
    for (const auto& [name, layer] : m_layers) {
        known(name, layer.uses);
        known(name, layer.testsUse);
    }
    // Downward only: no layer reaches itself through "uses".
    for (const auto& [name, layer] : m_layers) {
        // The search starts from what the layer uses, not from the layer itself, so finding its
        // name proves a cycle. If a uses b and b uses a, both are reported; a layer that merely
        // leads into the cycle is not. "tests_use" plays no part here.
        if (reach(layer.uses).count(name)) {
            m_problems.push_back("layer " + name + " uses itself through a cycle");
        }
    }
}

// Collects the start names and everything they lead to through "uses", with an explicit stack. A
// name already seen is not expanded again, which is what ends the search when the description
// holds a cycle.
std::set<std::string> LayerGraph::reach(const std::vector<std::string>& start) const {
    std::set<std::string> seen;
    std::vector<std::string> next(start);
    while (!next.empty()) {
        std::string name = next.back();
        next.pop_back();
        if (!seen.insert(name).second) {
            continue;
        }
        if (auto it = m_layers.find(name); it != m_layers.end()) {
            next.insert(next.end(), it->second.uses.begin(), it->second.uses.end());
        }
    }
    return seen;
}

// Finds the layer by the file's folder. A layer's folder covers only files directly in it, plus
// its "tests" folder at any depth; other subfolders must be listed themselves.
bool LayerGraph::ownerOf(const std::string& relativeFile, Owner& owner) const {
    const std::string folder = fs::path(relativeFile).parent_path().string();
    size_t best = 0;
    for (const auto& [name, layer] : m_layers) {
        for (const auto& candidate : layer.folders) {
            const bool inside = folder == candidate;
            const bool test = folder == candidate + "/tests" || folder.starts_with(candidate + "/tests/");
            // The longest folder wins. If one layer lists "app" and another "app/tests", then
            // "app/tests/a.cpp" matches both and goes to the second.
            if ((inside || test) && candidate.size() >= best) {
                best = candidate.size();
                owner = {name, test || layer.testCode};
            }
        }
    }
    // The length doubles as the found flag, so an empty folder name never makes an owner.
    return best > 0;
}

// Works out the allowed layers once for each pair of layer and test flag, then answers from
// m_allowed. The owner's layer must exist, or at() throws.
bool LayerGraph::allows(const Owner& from, const std::string& to) const {
    auto [allowed, added] = m_allowed.try_emplace({from.layer, from.test});
    if (added) {
        const Layer& layer = m_layers.at(from.layer);
        std::vector<std::string> start = layer.uses;
        // Files of one layer may depend on each other without the layer listing itself, which
        // would count as a cycle.
        start.push_back(from.layer);
        if (from.test) {
            start.insert(start.end(), layer.testsUse.begin(), layer.testsUse.end());
            start.insert(start.end(), m_everyTestUses.begin(), m_everyTestUses.end());
        }
        allowed->second = reach(start);
    }
    return allowed->second.count(to) > 0;
}

std::vector<std::string> LayerGraph::checkIncludes(const fs::path& root) const {
    std::vector<std::string> faults;
    // Ends in one slash whether or not root does: "/src/tree" and "/src/tree/" both give
    // "/src/tree/". Cutting off its length leaves the relative path that ownerOf() expects.
    const std::string prefix = root.lexically_normal().string() + (root.filename().empty() ? "" : "/");
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
        const std::string relative = it->path().lexically_normal().string().substr(prefix.size());
        if (it->is_directory()) {
            if (skipped(relative)) {
                // Keeps the iterator from descending; `continue` alone would still visit the
                // folder's files.
                it.disable_recursion_pending();
            }
            continue;
        }
        if (!isSource(it->path())) {
            continue;
        }
        Owner from;
        if (!ownerOf(relative, from)) {
            faults.push_back(relative + ": in no layer's folder");
            continue;
        }
        std::istringstream lines(readFile(it->path()));
        std::string line;
        while (std::getline(lines, line)) {
            const auto [name, angled] = includedName(line);
            if (name.empty()) {
                continue;
            }
            // <file> is ours when the tree's root holds it; "file" may also sit beside the includer.
            std::string target;
            if (fs::is_regular_file(root / name)) {
                target = name;
            } else if (!angled && fs::is_regular_file(it->path().parent_path() / name)) {
                // Normalised so that "../core/a.h" included from "app/ui" becomes "app/core/a.h",
                // a path whose folder can be matched.
                target = fs::relative(it->path().parent_path() / name, root).lexically_normal().string();
            } else {
                continue;  // not a project file
            }
            Owner to;
            if (!ownerOf(target, to)) {
                // Not a fault of the includer: a source file without a layer is reported under its
                // own name when the walk meets it.
                continue;
            }
            const std::string edge = from.layer + " -> " + to.layer;
            const std::string written = angled ? "<" + name + ">" : "\"" + name + "\"";
            // Asked before allows(), which would accept "app/a.cpp" including "app/tests/b.h"
            // because both belong to the same layer.
            if (to.test && !from.test) {
                faults.push_back(relative + " includes " + written + ": production code includes test code (" + edge +
                                 ")");
            } else if (!allows(from, to.layer)) {
                faults.push_back(relative + " includes " + written + ": " + edge + " points up or sideways");
            }
        }
    }
    return faults;
}

// Each line holds a target, its type, its folder and then the link items up to the end of the
// line. The type is read only to get past it.
std::vector<std::string> LayerGraph::checkLinks(const fs::path& linksFile) const {
    std::vector<std::string> faults;
    std::istringstream lines(readFile(linksFile));
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string target, type, folder, links;
        fields >> target >> type >> folder;
        std::getline(fields >> std::ws, links);
        Owner from;
        // A target named like a layer is judged as that layer's production code, whatever its
        // folder. For others the target name stands in as a file name, since ownerOf() drops the
        // last part of the path; the "_tests" ending marks test targets that are built in a
        // production folder.
        if (m_layers.count(target)) {
            from = {target, false};
        } else if (!ownerOf(folder + "/" + target, from)) {
            faults.push_back("target " + target + " (" + folder + "): in no layer's folder");
            continue;
        } else {
            from.test = from.test || target.ends_with("_tests");
        }
        // A library can be mentioned several times in one link line; each forbidden layer is
        // reported once for the target.
        std::set<std::string> reported;
        for (const auto& to : linkedNames(links)) {
            if (m_layers.count(to) && !allows(from, to) && reported.insert(to).second) {
                faults.push_back("target " + target + " (" + folder + ") links " + to + ": " + from.layer + " -> " +
                                 to + " points up or sideways");
            }
        }
    }
    return faults;
}

}  // namespace layers
