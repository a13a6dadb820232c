/*
 * Checks that the provider lists the files of the asked kinds, imports a byte-for-byte copy and
 * reports an error for names it does not offer.
 */
#include "platform/core/ManualClock.h"
#include "platform/documents/DocumentProvider.h"
#include "tests/support/ProviderFolder.h"
#include "tests/support/Subprocess.h"
#include "tests/support/TestHome.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

using namespace plat::documents;
namespace fs = std::filesystem;

using providerfolder::kPickerTypes;

TEST(DocumentProvider, OffersTheAskedKindsInsideItsFolderAndImportsACopy) {
    TestHome home;
    plat::testing::ManualClock clock;
    const fs::path folder = providerfolder::make(home);
    DocumentProvider provider;

    EXPECT_EQ(provider.documents(kPickerTypes), (std::vector<std::string>{"b.doc", "d.ppt", "e.png"}));

    std::optional<plat::URL> copy;
    bool called = false;
    provider.importDocument("d.ppt", kPickerTypes, [&](auto url, auto error) {
        called = true;
        copy = url;
        EXPECT_FALSE(error);
    });
    EXPECT_FALSE(called);  // reported on the main queue
    // The callback captures locals by reference, so the queue has to run while they are still in
    // scope.
    clock.advance(0);
    ASSERT_TRUE(copy);
    EXPECT_NE(copy->path().find("/Inbox-"), std::string::npos);
    EXPECT_EQ(support::runProcess({"cmp", copy->path(), (folder / "d.ppt").string()}).exitCode, 0);

    // Each name is refused for a different reason: a link that leads out of the folder, a path
    // that climbs out of it, and a kind that was not asked for.
    for (const char* refused : {"f.doc", "../outside.doc", "a.pdf"}) {
        std::optional<plat::Error> failure;
        provider.importDocument(refused, kPickerTypes, [&](auto, auto error) { failure = error; });
        clock.advance(0);
        EXPECT_TRUE(failure) << refused;
    }
}

}  // namespace
