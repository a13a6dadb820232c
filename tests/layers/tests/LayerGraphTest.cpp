/*
 * Checks the layer graph in three settings: the real source tree with its recorded links, a small
 * tree written to disk that holds faults next to allowed edges, and a sample project that CMake
 * really configures. Each test builds a graph from a layers.json and compares the returned fault
 * lines with what is expected, down to the exact text, so a changed message in the checker needs a
 * change here too. The made-up trees live under a TestHome, and the order of writing, building the
 * graph and checking matters because the checks read the files from disk.
 */
#include "tests/layers/LayerGraph.h"
#include "tests/support/Subprocess.h"
#include "tests/support/TestHome.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Starts each entry on a new indented line, so the faults stand below gtest's own message; an
// empty list gives an empty string.
std::string joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& line : lines) {
        text += "\n  " + line;
    }
    return text;
}

TEST(LayerGraph, TheTreeKeepsToTheLayersOfLayersJson) {
    layers::LayerGraph graph(fs::path(LUMORA_SOURCE_DIR) / "layers.json");
    EXPECT_TRUE(graph.problems().empty()) << joined(graph.problems());
    auto includes = graph.checkIncludes(LUMORA_SOURCE_DIR);
    EXPECT_TRUE(includes.empty()) << joined(includes);
    // An ASSERT, not an EXPECT: without the links file the test ends here and reports that,
    // instead of judging links that were never recorded.
    ASSERT_TRUE(fs::exists(LUMORA_LAYER_LINKS));
    auto links = graph.checkLinks(LUMORA_LAYER_LINKS);
    EXPECT_TRUE(links.empty()) << joined(links);
}

void write(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file) << text;
}

// A tree of three layers, low <- mid <- high, where mid's tests may also use high; the bench is
// test code throughout.
TEST(LayerGraph, NamesTheFileAndTheEdgeOfEachFault) {
    TestHome home;
    const fs::path root = home.path() / "tree";
    // "high" lists a folder and one nested in it, so a file in high/part matches both. "support"
    // is open to tests only, through "every_test_uses"; no layer names it in "uses".
    write(root / "layers.json", R"({"every_test_uses": ["support"], "layers": {
        "low": {"folders": ["low"], "uses": []},
        "mid": {"folders": ["mid"], "uses": ["low"], "tests_use": ["high"]},
        "high": {"folders": ["high", "high/part"], "uses": ["mid"]},
        "support": {"folders": ["support"], "uses": ["low"]},
        "bench": {"folders": ["bench"], "uses": ["high"], "test_code": true}}})");
    write(root / "low/L.h", "#pragma once\n#include <string>\n");
    // Only mid/M.h is a fault here: low/L.h is in the same layer, and json/value.h is no file of
    // this tree.
    write(root / "low/L.cpp", "#include \"low/L.h\"\n#include \"mid/M.h\"\n#include \"json/value.h\"\n");
    // Angle brackets and a space after the # must not hide an include, so mid/M.h is reported
    // again. <vector> and <mid> name no file of the tree and stay unreported.
    write(root / "low/Angled.cpp", "#include <low/L.h>\n#  include <mid/M.h>\n#include <vector>\n#include <mid>\n");
    write(root / "mid/M.h", "#include \"low/L.h\"\n#include \"L.h\"\n");
    // Both includes are allowed only because the file is under mid/tests: high comes from
    // "tests_use", support from "every_test_uses".
    write(root / "mid/tests/MTest.cpp", "#include \"high/part/P.h\"\n#include \"support/S.h\"\n");
    // low/L.h is allowed through mid, although high does not name low itself. The second include
    // goes down the graph as well, yet is a fault because it reaches into a tests folder.
    write(root / "high/part/P.h", "#include \"low/L.h\"\n#include \"mid/tests/Fixture.h\"\n");
    write(root / "mid/tests/Fixture.h", "\n");
    write(root / "support/S.h", "#include \"mid/M.h\"\n");
    // The bench may include test code and support without a tests folder, since its layer is
    // marked "test_code".
    write(root / "bench/B.cpp", "#include \"mid/tests/Fixture.h\"\n#include \"support/S.h\"\n");
    // The file has no includes; the fault is that no layer owns it.
    write(root / "stray/X.cpp", "\n");
    // Would be a file outside the layers too, were build folders not left out; the expected list
    // has no line for it.
    write(root / "build-x/Y.cpp", "#include \"high/part/P.h\"\n");
    // Names such as Threads::Threads and Boost::headers are not targets of this list and give no
    // fault. mid_tests may link high and support. In low_when the false condition still counts for
    // high, and the nested one yields mid but nothing for Threads::Threads.
    write(
        root / "links.txt",
        "low STATIC_LIBRARY low high;Threads::Threads\n"
        "mid_tests EXECUTABLE mid $<LINK_LIBRARY:WHOLE_ARCHIVE,mid>;high;support\n"
        "low_probe STATIC_LIBRARY low $<LINK_ONLY:mid>\n"
        "low_headers INTERFACE_LIBRARY low Boost::headers;mid\n"
        "low_when STATIC_LIBRARY low $<$<BOOL:OFF>:high>;$<$<AND:$<CONFIG:Debug>,$<BOOL:ON>>:mid,Threads::Threads>\n");

    layers::LayerGraph graph(root / "layers.json");
    EXPECT_TRUE(graph.problems().empty()) << joined(graph.problems());
    auto includes = graph.checkIncludes(root);
    // The order in which a directory is walked is not fixed, so the faults are sorted before they
    // are compared.
    std::sort(includes.begin(), includes.end());
    EXPECT_EQ(includes, (std::vector<std::string>{
                            "high/part/P.h includes \"mid/tests/Fixture.h\": production code includes test code "
                            "(high -> mid)",
                            "low/Angled.cpp includes <mid/M.h>: low -> mid points up or sideways",
                            "low/L.cpp includes \"mid/M.h\": low -> mid points up or sideways",
                            "stray/X.cpp: in no layer's folder",
                            "support/S.h includes \"mid/M.h\": support -> mid points up or sideways",
                        }));
    // Not sorted: the faults are expected in the order of the lines in links.txt, and within a
    // line in the order of its links.
    EXPECT_EQ(graph.checkLinks(root / "links.txt"),
              (std::vector<std::string>{"target low (low) links high: low -> high points up or sideways",
                                        "target low_probe (low) links mid: low -> mid points up or sideways",
                                        "target low_headers (low) links mid: low -> mid points up or sideways",
                                        "target low_when (low) links high: low -> high points up or sideways",
                                        "target low_when (low) links mid: low -> mid points up or sideways"}));

    // a and b use each other and c is defined nowhere. All three problems are expected, so an
    // unknown name must not end the search for cycles.
    write(root / "layers.json", R"({"layers": {"a": {"folders": ["a"], "uses": ["b"]},
        "b": {"folders": ["b"], "uses": ["a", "c"]}}})");
    layers::LayerGraph cycle(root / "layers.json");
    EXPECT_EQ(cycle.problems(),
              (std::vector<std::string>{"b names an unknown layer c", "layer a uses itself through a cycle",
                                        "layer b uses itself through a cycle"}));
}

// The links file as CMake writes it for a small project: a link up written as an interface or
// public link, or inside a generator expression that is false here, is still a link up.
TEST(LayerGraph, SeesEveryFormOfLinkThatCMakeRecords) {
    TestHome home;
    const fs::path root = home.path() / "tree";
    write(root / "layers.json", R"({"layers": {"low": {"folders": ["low"], "uses": []},
        "high": {"folders": ["high"], "uses": ["low"]}}})");
    // The sample project includes the source tree's own script, so the writer and the reader of
    // the links format are tested against each other.
    const std::string writer = std::string(LUMORA_SOURCE_DIR) + "/cmake/LayerLinks.cmake";
    // The writer is called after both subdirectories, when their targets exist. CMake, not C++,
    // expands CMAKE_BINARY_DIR, here to the build folder under root.
    write(root / "CMakeLists.txt", "cmake_minimum_required(VERSION 3.25)\nproject(sample LANGUAGES C)\ninclude(\"" +
                                       writer + "\")\nadd_subdirectory(low)\nadd_subdirectory(high)\n" +
                                       "lumora_write_layer_links(\"${CMAKE_BINARY_DIR}/links.txt\")\n");
    // One target for each way of writing the link to high. low_private also links low, which is
    // its own layer and must not be reported.
    write(root / "low/CMakeLists.txt", R"(add_library(low STATIC low.c)
add_library(low_private STATIC low.c)
target_link_libraries(low_private PRIVATE low high)
add_library(low_public STATIC low.c)
target_link_libraries(low_public PUBLIC high)
add_library(low_interface STATIC low.c)
target_link_libraries(low_interface INTERFACE high)
add_library(low_headers INTERFACE)
target_link_libraries(low_headers INTERFACE high)
add_library(low_when STATIC low.c)
target_link_libraries(low_when PRIVATE $<$<BOOL:OFF>:high>)
)");
    write(root / "low/low.c", "int low(void) { return 0; }\n");
    // The one link that points down; it must give no fault.
    write(root / "high/CMakeLists.txt", "add_library(high STATIC high.c)\ntarget_link_libraries(high PUBLIC low)\n");
    write(root / "high/high.c", "int high(void) { return 1; }\n");

    // Configures and generates only; nothing is compiled into the libraries, as the links file is
    // all the test needs.
    auto configured = support::runProcess({LUMORA_CMAKE, "-S", root.string(), "-B", (root / "build").string()});
    ASSERT_EQ(configured.exitCode, 0) << configured.out << configured.err;
    layers::LayerGraph graph(root / "layers.json");
    auto links = graph.checkLinks(root / "build/links.txt");
    // Sorted so that the test does not depend on the order in which CMake lists the targets.
    std::sort(links.begin(), links.end());
    EXPECT_EQ(links, (std::vector<std::string>{
                         "target low_headers (low) links high: low -> high points up or sideways",
                         "target low_interface (low) links high: low -> high points up or sideways",
                         "target low_private (low) links high: low -> high points up or sideways",
                         "target low_public (low) links high: low -> high points up or sideways",
                         "target low_when (low) links high: low -> high points up or sideways",
                     }));
}

}  // namespace
