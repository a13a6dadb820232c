// What the readers do with numbers and resource names from files: ints saturate, and names that are
// absolute or lead out of the file's folder and every search path give the empty path.

#include "engine/platform/tests/ResourceFolder.h"
#include "engine/studio/ReaderHelpers.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <string>

namespace lumostudio {
namespace {

// In C++ converting a double outside the int range is undefined, so the limits have to be applied
// first. 2147483647.9 cuts to exactly INT_MAX, and NaN, which compares with nothing, gives 0.
TEST(ReaderHelpers, TruncationSaturatesAtTheIntRange) {
    const double infinity = std::numeric_limits<double>::infinity();
    struct Case {
        double value;
        int result;
    } cases[] = {{1e20, INT_MAX},     {-1e20, INT_MIN},        {std::nan(""), 0},        {2.7, 2},
                 {-2.7, -2},          {2147483647.9, INT_MAX}, {-2147483648.9, INT_MIN}, {infinity, INT_MAX},
                 {-infinity, INT_MIN}};
    for (const Case& c : cases) {
        EXPECT_EQ(ReaderHelpers::truncateToInt(c.value), c.result) << c.value;
    }
}

class ReaderResourcePath : public lumo2d::testing::ResourceFolder {};

TEST_F(ReaderResourcePath, NamesStayInTheFilesFolderOrASearchPath) {
    const std::string bundle = resources().string() + "/";
    // This folder lies outside the search paths at first, so a name may not climb out of it.
    const std::string elsewhere = scratch().string() + "/level/";
    struct Case {
        std::string directory;
        std::string name;
        std::string path;
    } cases[] = {
        {"ui/", "a.png", "ui/a.png"},
        {"ui/", "../img/a.png", "ui/../img/a.png"},
        {"ui/", "../../a.png", ""},
        {"ui/", "/etc/passwd", ""},
        {"", "sheet.plist", "sheet.plist"},
        {"", "../sheet.plist", ""},
        {bundle + "ui/", "../img/a.png", bundle + "ui/../img/a.png"},
        {bundle + "ui/", "../../a.png", ""},
        {elsewhere, "a.png", elsewhere + "a.png"},
        {elsewhere, "../a.png", ""},
        {elsewhere, "/" + bundle + "a.png", ""},
    };
    // Accepted paths are joined without being tidied: ui/ and ../img/a.png give ui/../img/a.png.
    // An absolute name is refused even when it points into the resource folder, as the last case
    // shows.
    for (const Case& c : cases) {
        EXPECT_EQ(ReaderHelpers::resourcePath(c.directory, c.name), c.path) << c.directory << " + " << c.name;
    }

    // Added after the loop, whose cases need the scratch folder refused. Now one step up from
    // level/ lands in a search path and is accepted, while two steps leave it.
    files->addSearchPath(scratch().string());
    EXPECT_EQ(ReaderHelpers::resourcePath(elsewhere, "../a.png"), elsewhere + "../a.png");
    EXPECT_EQ(ReaderHelpers::resourcePath(elsewhere, "../../a.png"), "");
}

}  // namespace
}  // namespace lumostudio
