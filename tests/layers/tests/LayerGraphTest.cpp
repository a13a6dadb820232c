#include "tests/layers/LayerGraph.h"
#include "tests/support/TestHome.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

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
    write(root / "layers.json", R"({"every_test_uses": ["support"], "layers": {
        "low": {"folders": ["low"], "uses": []},
        "mid": {"folders": ["mid"], "uses": ["low"], "tests_use": ["high"]},
        "high": {"folders": ["high", "high/part"], "uses": ["mid"]},
        "support": {"folders": ["support"], "uses": ["low"]},
        "bench": {"folders": ["bench"], "uses": ["high"], "test_code": true}}})");
    write(root / "low/L.h", "#pragma once\n#include <string>\n");
    write(root / "low/L.cpp", "#include \"low/L.h\"\n#include \"mid/M.h\"\n#include \"json/value.h\"\n");
    write(root / "mid/M.h", "#include \"low/L.h\"\n#include \"L.h\"\n");
    write(root / "mid/tests/MTest.cpp", "#include \"high/part/P.h\"\n#include \"support/S.h\"\n");
    write(root / "high/part/P.h", "#include \"low/L.h\"\n#include \"mid/tests/Fixture.h\"\n");
    write(root / "mid/tests/Fixture.h", "\n");
    write(root / "support/S.h", "#include \"mid/M.h\"\n");
    write(root / "bench/B.cpp", "#include \"mid/tests/Fixture.h\"\n#include \"support/S.h\"\n");
    write(root / "stray/X.cpp", "\n");
    write(root / "build-x/Y.cpp", "#include \"high/part/P.h\"\n");
    write(root / "links.txt",
          "low STATIC_LIBRARY low high;Threads::Threads\n"
          "mid_tests EXECUTABLE mid $<LINK_LIBRARY:WHOLE_ARCHIVE,mid>;high;support\n"
          "low_probe STATIC_LIBRARY low $<LINK_ONLY:mid>\n");

    layers::LayerGraph graph(root / "layers.json");
    EXPECT_TRUE(graph.problems().empty()) << joined(graph.problems());
    auto includes = graph.checkIncludes(root);
    std::sort(includes.begin(), includes.end());
    EXPECT_EQ(includes, (std::vector<std::string>{
                            "high/part/P.h includes \"mid/tests/Fixture.h\": production code includes test code "
                            "(high -> mid)",
                            "low/L.cpp includes \"mid/M.h\": low -> mid points up or sideways",
                            "stray/X.cpp: in no layer's folder",
                            "support/S.h includes \"mid/M.h\": support -> mid points up or sideways",
                        }));
    EXPECT_EQ(graph.checkLinks(root / "links.txt"),
              (std::vector<std::string>{"target low (low) links high: low -> high points up or sideways",
                                        "target low_probe (low) links mid: low -> mid points up or sideways"}));

    write(root / "layers.json", R"({"layers": {"a": {"folders": ["a"], "uses": ["b"]},
        "b": {"folders": ["b"], "uses": ["a", "c"]}}})");
    layers::LayerGraph cycle(root / "layers.json");
    EXPECT_EQ(cycle.problems(),
              (std::vector<std::string>{"b names an unknown layer c", "layer a uses itself through a cycle",
                                        "layer b uses itself through a cycle"}));
}

}  // namespace
