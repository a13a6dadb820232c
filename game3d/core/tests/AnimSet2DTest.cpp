// A2D animation files: the key table, the clips that fit it, and what a broken file leaves.

#include "game3d/io/CPackTar.h"
#include "game3d/io/tests/EngineFiles.h"

#include <functional>

namespace Hollo3D::testing {
namespace {

using AnimSet2D = EngineFiles;

// The table size goes in front of the body because keys that come before it are dropped, as a case
// below shows.
std::string a2d(int keys, const std::string& body) {
    return "*A2D_FORMAT 1\n*ANIM_FRAMENUM " + std::to_string(keys) + "\n" + body;
}

// Each entry is a quoted name followed by the first key, the count and the loop flag.
std::string clips(const std::string& entries) {
    return "*ANIM_DATA {\n" + entries + "\n}\n";
}

// A key list holding a single key.
std::string key(int index, const std::string& tags) {
    return "*ANIM_KEYLIST {\n *KEY " + std::to_string(index) + " { " + tags + " }\n}\n";
}

// The assertion on null returns from this helper before the pointer is used, but the calling test
// goes on.
void expectKey(const CAnimSet2D& set, int i, const CAnimKey2D& expected) {
    const CAnimKey2D* k = set.GetKey(i);
    ASSERT_NE(k, nullptr);
    const float got[] = {k->x, k->y, k->scaleX, k->scaleY, k->postScaleX, k->postScaleY,
                         k->r, k->g, k->b,      k->a,      k->rot};
    const float want[] = {expected.x,          expected.y,          expected.scaleX, expected.scaleY,
                          expected.postScaleX, expected.postScaleY, expected.r,      expected.g,
                          expected.b,          expected.a,          expected.rot};
    // A failure names the field only by its position, so both arrays must list the fields in the
    // same order.
    for (size_t n = 0; n < std::size(got); ++n) {
        EXPECT_FLOAT_EQ(got[n], want[n]) << "key " << i << " field " << n;
    }
}

// One file text, the value LoadFile must return for it, and an optional look at the set
// afterwards.
struct Case {
    const char* what;
    std::string text;
    int result;
    std::function<void(const CAnimSet2D&)> check;
};

// Runs each text through a fresh set, so no case depends on what an earlier one left behind.
TEST_F(AnimSet2D, ReadsKeysAndKeepsTheClipsThatFit) {
    auto clip = [](const CAnimSet2D& set, const char* name, int first, int count, int loop) {
        const int i = set.FindClip(name);
        // A missing clip gives -1, which must not reach the index below; the assertion leaves the
        // lambda first.
        ASSERT_GE(i, 0) << name;
        const CAnimClip& c = set.GetClips()[static_cast<size_t>(i)];
        EXPECT_EQ(c.m_nFirst, first);
        EXPECT_EQ(c.m_nCount, count);
        EXPECT_EQ(c.m_nLoop, loop);
    };
    // What a refused file must leave: no frames, no clips and no key 0.
    auto empty = [](const CAnimSet2D& set) {
        EXPECT_EQ(set.GetFrameNum(), 0);
        EXPECT_TRUE(set.GetClips().empty());
        EXPECT_EQ(set.GetKey(0), nullptr);
    };
    // Longer than a clip name can be kept; the check below expects the first 31 characters.
    const std::string longName(40, 'n');
    const Case cases[] = {
        {"a looping forward clip", a2d(10, clips("*NODE_NAME \"pulse\" 3 4 1")), 1,
         [&](const CAnimSet2D& set) { clip(set, "pulse", 3, 4, 1); }},
        {"a clip past the table", a2d(6, clips("*NODE_NAME \"pulse\" 3 4 1")), 0,
         [](const CAnimSet2D& set) { EXPECT_EQ(set.FindClip("pulse"), -1); }},
        {"a backward clip", a2d(10, clips("*NODE_NAME \"back\" 5 -3 0 *NODE_NAME \"under\" 1 -3 0")), 1,
         [&](const CAnimSet2D& set) {
             // A negative count plays downwards from the first key. Starting at 5 with -3 stays
             // inside the table, while starting at 1 would run below key 0, so that clip is
             // dropped.
             clip(set, "back", 5, -3, 0);
             EXPECT_EQ(set.FindClip("under"), -1);
         }},
        {"no empty clip", a2d(10, clips("*NODE_NAME \"none\" 0 0 0 *NODE_NAME \"short\" 1 2")), 0, nullptr},
        {"a long clip name", a2d(10, clips("*NODE_NAME \"" + longName + "\" 0 2 0 *NODE_NAME \"next\" 0 1 0")), 2,
         [&](const CAnimSet2D& set) {
             // The cut name must not disturb the parsing, so the clip after it has to be found as
             // well.
             clip(set, std::string(31, 'n').c_str(), 0, 2, 0);
             clip(set, "next", 0, 1, 0);
         }},
        {"alpha alone", a2d(2, key(1, "*ALPHA 0.5")), 0,
         [](const CAnimSet2D& set) {
             // A lone alpha also scales the colour channels, from 1 down to 0.5. Key 0 was not
             // named in the file and keeps its defaults.
             expectKey(set, 1, {.r = 0.5f, .g = 0.5f, .b = 0.5f, .a = 0.5f});
             expectKey(set, 0, {});
         }},
        {"every tag", a2d(1, key(0, "*TM_XY 1 2 *SCALE 3 4 *SCALE_POST 5 6 *ALPHA 0.25 *RGB .1 .2 .3 *ROT 90")), 0,
         [](const CAnimSet2D& set) {
             // An RGB tag after the alpha replaces the colours as given and leaves alpha at 0.25.
             // The file's 90 degrees are stored as radians.
             expectKey(set, 0, {1, 2, 3, 4, 5, 6, 0.1f, 0.2f, 0.3f, 0.25f, 1.5707964f});
         }},
        {"keys after an out-of-range key",
         a2d(3, "*ANIM_KEYLIST { *KEY 3 { *TM_XY 9 9 } *KEY -1 { *ROT 9 } *KEY 2 { *TM_XY 7 8 } }"), 0,
         [](const CAnimSet2D& set) {
             // Keys 3 and -1 lie outside a table of three and are skipped with their tags, yet key
             // 2 after them is still read.
             expectKey(set, 2, {.x = 7, .y = 8});
             EXPECT_EQ(set.GetKey(3), nullptr);
         }},
        {"keys before the table", "*A2D_FORMAT 1\n" + key(0, "*TM_XY 1 1") + "*ANIM_FRAMENUM 1", 0,
         [](const CAnimSet2D& set) { expectKey(set, 0, {}); }},
        {"comments and unknown tags",
         "*A2D_FORMAT 1 // version\n*ANIM_FPS 12 /* *ANIM_FPS 99 */ *UNKNOWN 5\n*ANIM_FRAMENUM 4\n" +
             clips("// *NODE_NAME \"hidden\" 0 1 0\n*NODE_NAME \"seen\" 0 4 1"),
         1,
         [&](const CAnimSet2D& set) {
             // The second rate stands inside a block comment, so it must not replace 12.
             EXPECT_FLOAT_EQ(set.GetFPS(), 12.0f);
             EXPECT_EQ(set.FindClip("hidden"), -1);
             clip(set, "seen", 0, 4, 1);
         }},
        {"a smaller table drops the clips past it",
         a2d(10, clips("*NODE_NAME \"a\" 0 2 0 *NODE_NAME \"b\" 5 4 0")) + "*ANIM_FRAMENUM 3", 2,
         [&](const CAnimSet2D& set) {
             // The shrunken table ends at key 2, so "a" still fits and "b" does not. The load
             // still returns 2, because both clips fitted the table of 10 when they were read.
             clip(set, "a", 0, 2, 0);
             EXPECT_EQ(set.FindClip("b"), -1);
         }},
        {"not an A2D file", "*A2D 1\n*ANIM_FRAMENUM 4\n" + clips("*NODE_NAME \"x\" 0 1 0"), 0, empty},
        {"a negative table", a2d(-1, ""), 0, empty},
        {"a table too large", a2d(10, clips("*NODE_NAME \"x\" 0 1 0")) + "*ANIM_FRAMENUM 65537", 0, empty},
        {"no table size", "*A2D_FORMAT 1 *ANIM_FRAMENUM many", 0, empty},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CAnimSet2D set;
        EXPECT_EQ(set.LoadFile(write("ani.a2d.txt", c.text).c_str()), c.result);
        // Cases whose return value says enough have no check, and calling an empty std::function
        // would throw.
        if (c.check) {
            c.check(set);
        }
    }
}

// Uses the global set, which keeps its content between loads, to show that nothing of the earlier
// file survives.
TEST_F(AnimSet2D, ASecondLoadReplacesTheFirst) {
    // The loads below pass bare file names, which are looked up from the current directory.
    CDirectory::GetCurrent() = folder().string();
    write("one.a2d.txt", a2d(4, key(1, "*TM_XY 5 5") + clips("*NODE_NAME \"one\" 0 4 1")));
    write("two.a2d.txt", a2d(2, clips("*NODE_NAME \"two\" 0 2 0")));
    CAnimSet2D& set = CAnimSet2D::Global();

    EXPECT_EQ(set.LoadFile("one.a2d.txt"), 1);
    EXPECT_EQ(set.LoadFile("two.a2d.txt"), 1);
    EXPECT_EQ(set.FindClip("one"), -1);
    EXPECT_EQ(set.FindClip("two"), 0);
    // The second file sets no keys, so key 1 must be back at its defaults instead of the 5, 5 of
    // the first.
    expectKey(set, 1, {});

    // The body is valid and only the leading tag differs, so the refusal can come from nothing but
    // the tag.
    write("bad.a2d.txt", "*A2D_FORMAT_2 1\n" + a2d(2, clips("*NODE_NAME \"two\" 0 2 0")));
    for (const char* broken : {"bad.a2d.txt", "missing.a2d.txt"}) {
        // Reloading a good file before each broken one makes sure there is something to clear.
        ASSERT_EQ(set.LoadFile("two.a2d.txt"), 1);
        EXPECT_EQ(set.LoadFile(broken), 0) << broken;
        EXPECT_EQ(set.GetFrameNum(), 0) << broken;
        EXPECT_TRUE(set.GetClips().empty()) << broken;
    }
}

// Every cut of a valid file loads without a fault and keeps no more than the whole file.
TEST_F(AnimSet2D, EveryPrefixOfAValidFileLoadsSafely) {
    const std::string text =
        "*A2D_FORMAT 1\n*ANIM_FPS 24.5\n*ANIM_FRAMENUM 4\n"
        "*ANIM_KEYLIST {\n*KEY 0 { *TM_XY -1.5 2e1 *ALPHA 0.5 }\n*KEY 3 { *RGB 1 0 0 *ROT -45 /* c */ }\n}\n"
        "// clips\n*ANIM_DATA {\n*NODE_NAME \"pulse\" 0 4 1\n*NODE_NAME \"back\" 3 -2 0\n}\n";
    // The archive holds the text once. Every entry starts at offset 0 and differs only in size, so
    // entry "cut5" is the first five bytes.
    auto archive = std::make_unique<CIOmemory>();
    fill(*archive, text);
    CPackTar pack(std::move(archive), "");
    for (size_t size = 1; size <= text.size(); ++size) {
        pack.AddEntry(("cut" + std::to_string(size)).c_str(), 0, static_cast<uint32_t>(size));
    }
    // One set serves all the cuts. The last of them is the whole text, and the checks after the
    // loop rely on its result.
    CAnimSet2D set;
    for (size_t size = 1; size <= text.size(); ++size) {
        const int kept = set.LoadFile(("cut" + std::to_string(size)).c_str(), &pack);
        // The whole file has two clips, so a cut may give fewer but not more.
        EXPECT_LE(kept, 2) << size;
        EXPECT_LE(set.GetClips().size(), 2u) << size;
    }
    EXPECT_EQ(set.GetFrameNum(), 4);
    EXPECT_EQ(set.FindClip("back"), 1);
    // The exponent form 2e1 must be read as 20.
    expectKey(set, 0, {.x = -1.5f, .y = 20, .r = 0.5f, .g = 0.5f, .b = 0.5f, .a = 0.5f});
    // Red is 1 in the file as well as by default, so only green and blue are listed; -45 degrees
    // becomes about -0.785 radians, with the comment after it ignored.
    expectKey(set, 3, {.g = 0, .b = 0, .rot = -0.78539819f});
}

}  // namespace
}  // namespace Hollo3D::testing
