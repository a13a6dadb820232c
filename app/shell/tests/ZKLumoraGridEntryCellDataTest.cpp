// The tile record: what each way of making one leaves in its flag, enabled state and block.

#include "app/shell/ZKLumoraGridEntryCellData.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(ZKLumoraGridEntryCellData, MakersFillTheDefaultsAndExecuteRunsOnlyASetBlock) {
    int taps = 0;
    // The block counts its runs through a reference, so taps must outlive the tiles that hold it.
    const auto tap = [&taps] { ++taps; };
    struct Case {
        const char* name;
        ZKLumoraGridEntryCellData tile;
        bool flagged;
        bool enabled;
        bool hasBlock;
    };
    // A block given as the fourth argument leaves the tile disabled. Only the five-argument form
    // sets the enabled state itself.
    const std::vector<Case> cases = {
        {"plain", ZKLumoraGridEntryCellData(), false, true, false},
        {"icon and name", ZKLumoraGridEntryCellData(std::nullopt, "Photo"), false, true, false},
        {"flagged", ZKLumoraGridEntryCellData(std::nullopt, "Photo", true), true, true, false},
        {"disabled with block", ZKLumoraGridEntryCellData(std::nullopt, "Photo", false, tap), false, false, true},
        {"all five", ZKLumoraGridEntryCellData(std::nullopt, "Photo", true, true, tap), true, true, true},
    };
    // execute must do nothing without a block, and it does not look at the enabled state:
    // "disabled with block" still adds one to taps.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.tile.isFlagged(), c.flagged);
        EXPECT_EQ(c.tile.isEnable(), c.enabled);
        const int before = taps;
        c.tile.execute();
        EXPECT_EQ(taps - before, c.hasBlock ? 1 : 0);
    }
}

}  // namespace
