// Armature records and the transform arithmetic, as one table: each row computes some values from
// fresh records and names what they must be.

#include "engine/studio/armature/AnimationData.h"
#include "engine/studio/armature/BaseData.h"
#include "engine/studio/armature/DisplayData.h"
#include "engine/studio/armature/FrameData.h"
#include "engine/studio/armature/MovementData.h"
#include "engine/studio/armature/TransformMath.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <numbers>
#include <vector>

namespace lumostudio {
namespace {

// Every check here is a row of one table, walked in order by a single test. A row's lambda builds
// its own records, calls the conversion, subtract or copy under check, and flattens the outcome to
// floats, so one numeric comparison serves matrices, colours, sizes and flags alike. The small
// helpers fix the order of those floats, and the expected lists depend on that order. Rows share
// no state, so they can be added or moved freely.
constexpr float kRecordPi = std::numbers::pi_v<float>;

// The work sits in a std::function so that it runs inside the test, not while the table is being
// built. Rows that leave out the last member get the 1e-5 tolerance.
struct RecordCase {
    const char* what;
    std::function<std::vector<float>()> actual;
    std::vector<float> expected;
    float tolerance = 1e-5f;
};

std::vector<float> matrixOf(const BaseData& node) {
    lumo2d::AffineTransform m;
    TransformMath::nodeToAffineTransform(node, m);
    return {m.a, m.b, m.c, m.d, m.tx, m.ty};
}

// x, y, scales and skews after a trip through the matrix, the 4x4 one when asked.
std::vector<float> roundTrip(const BaseData& node, bool throughMat4 = false) {
    // Starts from defaults, so a field the inverse conversion failed to write would show up as a
    // default value in rows that use other numbers.
    BaseData back;
    if (throughMat4) {
        lumo2d::Mat4 m;
        TransformMath::nodeToMat4(node, m);
        TransformMath::mat4ToNode(m, back);
    } else {
        lumo2d::AffineTransform m;
        TransformMath::nodeToAffineTransform(node, m);
        TransformMath::affineTransformToNode(m, back);
    }
    return {back.x, back.y, back.scaleX, back.scaleY, back.skewX, back.skewY};
}

// Changes the caller's node in place and returns that same node, which lets a row set skews inside
// a call's argument list.
BaseData& withSkews(BaseData& node, float skewX, float skewY) {
    node.skewX = skewX;
    node.skewY = skewY;
    return node;
}

// The order is a, r, g, b, then the flag as 1 or 0.
std::vector<float> colours(const BaseData& node) {
    return {static_cast<float>(node.a), static_cast<float>(node.r), static_cast<float>(node.g),
            static_cast<float>(node.b), node.useColorInfo ? 1.0f : 0.0f};
}

const std::vector<RecordCase> kRecordCases = {
    {"a default record is the identity matrix", [] { return matrixOf(BaseData()); }, {1, 0, 0, 1, 0, 0}},
    {"the identity comes back as skews 0 and scales 1", [] { return roundTrip(BaseData()); }, {0, 0, 1, 1, 0, 0}},
    {"the 4x4 matrix holds the same numbers around the identity",
     [] {
         BaseData node;
         // The x of 3 must land at index 12 and the scale of 2 at index 0, which pins the
         // column-by-column layout with translation in the last column.
         node.x = 3;
         node.scaleX = 2;
         lumo2d::Mat4 m;
         TransformMath::nodeToMat4(node, m);
         return std::vector<float>(m.m, m.m + 16);
     },
     {2, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 3, 0, 0, 1}},
    {"a round trip returns position, scales and skews",
     [] {
         BaseData node;
         node.x = 3;
         node.y = -4;
         node.scaleX = 2;
         node.scaleY = 0.5f;
         // 2.5 lies beyond pi/2, so an inverse that took a plain arctangent of a ratio would
         // return 2.5 - pi instead.
         return roundTrip(withSkews(node, 0.7f, 2.5f));
     },
     {3, -4, 2, 0.5f, 0.7f, 2.5f}},
    {"skewX -3pi/4 comes back as 5pi/4",
     [] {
         BaseData node;
         // The two angles are one whole turn apart: -3pi/4 + 2pi = 5pi/4. Values are compared as
         // plain numbers, so the row fixes which of the equivalent angles comes back.
         return roundTrip(withSkews(node, -3 * kRecordPi / 4, 0.3f), true);
     },
     {0, 0, 1, 1, 5 * kRecordPi / 4, 0.3f}},
    {"a pure rotation gives the same matrix as the general formula",
     [] {
         BaseData rotated;
         BaseData nearly;
         std::vector<float> both = matrixOf(withSkews(rotated, -1.0f, 1.0f));
         // The sum rounds to the next float above 1, so the skews are no longer exact opposites,
         // while the matrix moves far less than the tolerance.
         std::vector<float> general = matrixOf(withSkews(nearly, -1.0f, 1.0f + 1e-7f));
         // Leaves out the second translation, giving ten values in all.
         both.insert(both.end(), general.begin(), general.begin() + 4);
         return both;
     },
     {0.5403023f, 0.8414710f, -0.8414710f, 0.5403023f, 0, 0, 0.5403023f, 0.8414710f, -0.8414710f, 0.5403023f}},
    {"subtract with limit takes the shorter way round",
     [] {
         BaseData from, to, change;
         // The change is to minus from: skewX is -3 - 3 = -6, which becomes about 0.283 after
         // adding 2pi, and skewY mirrors it.
         change.subtract(withSkews(from, 3.0f, -3.0f), withSkews(to, -3.0f, 3.0f), true);
         return std::vector<float>{change.skewX, change.skewY};
     },
     {-6.0f + 2 * kRecordPi, 6.0f - 2 * kRecordPi}},
    {"subtract adds whole turns to skewX and takes them from skewY after the limit",
     [] {
         BaseData from, to, change;
         to.tweenRotate = 1;
         // Order matters: skewX goes from -6 to 0.283 and then gains a turn, about 6.566. Were the
         // turn applied first, the limit would fold skewY's -2pi away.
         change.subtract(withSkews(from, 3.0f, 0), withSkews(to, -3.0f, 0), true);
         return std::vector<float>{change.skewX, change.skewY};
     },
     {-6.0f + 4 * kRecordPi, -2 * kRecordPi}},
    {"subtract zeroes colours that none of the three records uses",
     [] {
         BaseData from, to, change;
         // Would give 10 - 255 = -245 if the colours were subtracted, so a zero shows they were
         // not.
         to.a = 10;
         change.subtract(from, to, false);
         return colours(change);
     },
     {0, 0, 0, 0, 0}},
    {"subtract takes colours when only this record used them",
     [] {
         BaseData from, to, change;
         // The flag on the receiving record is enough by itself, so it must be read before being
         // overwritten. Alpha gives 10 - 255 = -245 and red 255 - 5 = 250.
         change.useColorInfo = true;
         to.a = 10;
         from.r = 5;
         change.subtract(from, to, false);
         return colours(change);
     },
     {-245, 250, 0, 0, 1}},
    {"FrameData::copy from a plain record copies the transform only",
     [] {
         BaseData source;
         source.x = 7;
         // Alpha is carried over along with the position, while the duration and easing parameters
         // set on the target below must survive.
         source.a = 9;
         FrameData copy;
         copy.duration = 5;
         copy.easingParamCount = 1;
         copy.easingParams = {2};
         copy.copy(source);
         return std::vector<float>{copy.x, static_cast<float>(copy.a), static_cast<float>(copy.duration),
                                   static_cast<float>(copy.easingParams.size())};
     },
     {7, 9, 5, 1}},
    {"FrameData::copy with count 0 leaves no parameters",
     [] {
         FrameData source;
         source.duration = 4;
         // The count stays at its default, so these two values must not be copied, and the
         // target's old pair must go too.
         source.easingParams = {1, 2};
         FrameData copy;
         copy.easingParamCount = 2;
         copy.easingParams = {3, 4};
         copy.copy(source);
         return std::vector<float>{static_cast<float>(copy.duration), static_cast<float>(copy.easingParams.size())};
     },
     {4, 0}},
    {"FrameData::copy takes the parameters it counts",
     [] {
         FrameData source;
         source.easingParamCount = 2;
         source.easingParams = {1, 2};
         FrameData copy;
         copy.copy(source);
         return copy.easingParams;
     },
     {1, 2}},
    {"SpriteDisplayData::copy takes the skin only from another sprite",
     [] {
         SpriteDisplayData sprite;
         sprite.skinData.x = 4;
         sprite.displayName = "arm.png";
         ArmatureDisplayData armature;
         armature.displayName = "sword";
         SpriteDisplayData fromSprite;
         SpriteDisplayData fromArmature;
         fromSprite.copy(sprite);
         // The source has no skin, so skinData.x stays 0, yet displayType still ends up as 1.
         fromArmature.copy(armature);
         return std::vector<float>{fromSprite.skinData.x, static_cast<float>(fromSprite.displayName == "arm.png"),
                                   fromArmature.skinData.x, static_cast<float>(fromArmature.displayType)};
     },
     {4, 1, 0, 1}},
    {"a movement added twice is stored once and listed twice",
     [] {
         AnimationData animation;
         for (int i = 0; i < 2; ++i) {
             // Two separate objects share one name, so the container keeps one entry while the
             // count reaches 2.
             auto* movement = new MovementData();
             movement->name = "walk";
             animation.addMovement(movement);
             // Gives up the reference that came with new; from here the movement lives only
             // through references held by the animation.
             movement->release();
         }
         return std::vector<float>{static_cast<float>(animation.movements.size()),
                                   static_cast<float>(animation.getMovementCount())};
     },
     {1, 2}},
    {"getColor keeps the low 8 bits of each channel",
     [] {
         BaseData node;
         // 300 is 256 + 44, so 44 remains, and -1 has all low bits set, giving 255. Values wrap
         // rather than clamp.
         node.a = 300;
         node.r = -1;
         lumo2d::Color4B color = node.getColor();
         return std::vector<float>{static_cast<float>(color.a), static_cast<float>(color.r)};
     },
     {44, 255}},
};

TEST(ArmatureRecords, Table) {
    for (const RecordCase& row : kRecordCases) {
        SCOPED_TRACE(row.what);
        const std::vector<float> actual = row.actual();
        // A length mismatch ends the whole test, skipping later rows, because the loop below
        // indexes both vectors by the same i. A wrong value only records a failure and carries on.
        ASSERT_EQ(actual.size(), row.expected.size());
        for (size_t i = 0; i < actual.size(); ++i) {
            EXPECT_NEAR(actual[i], row.expected[i], row.tolerance) << "value " << i;
        }
    }
}

}  // namespace
}  // namespace lumostudio
