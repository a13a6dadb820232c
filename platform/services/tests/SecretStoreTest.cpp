#include "platform/services/SecretStore.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using plat::services::SecretStore;

// Store, find, replace and remove, whichever store is behind.
void roundTrip(SecretStore& store) {
    store.clear("dropbox", "testkey");
    EXPECT_FALSE(store.lookup("dropbox", "testkey"));
    ASSERT_TRUE(store.store("dropbox", "testkey", "first"));
    ASSERT_TRUE(store.store("dropbox", "testkey", "second"));
    ASSERT_TRUE(store.store("facebook", "testkey", "other"));
    EXPECT_EQ(store.lookup("dropbox", "testkey"), "second");
    EXPECT_EQ(store.lookup("facebook", "testkey"), "other");
    store.clear("dropbox", "testkey");
    EXPECT_FALSE(store.lookup("dropbox", "testkey"));
    EXPECT_EQ(store.lookup("facebook", "testkey"), "other");
    store.clear("facebook", "testkey");
}

TEST(SecretStore, KeepsTokensInMemoryWhenTold) {
    SecretStore::resetForTesting(false);
    EXPECT_FALSE(SecretStore::shared().usesSecretService());
    roundTrip(SecretStore::shared());
}

// Needs the keyring daemon that the test run starts on a private session bus.
TEST(SecretStore, KeepsTokensInTheSecretServiceWhenOneAnswers) {
    if (!std::getenv("LUMORA_TEST_SECRETS")) {
        GTEST_SKIP() << "no Secret Service for tests (LUMORA_TEST_SECRETS is not set)";
    }
    SecretStore::resetForTesting(true);
    ASSERT_TRUE(SecretStore::shared().usesSecretService());
    roundTrip(SecretStore::shared());

    // Kept outside the process: a fresh store finds it.
    ASSERT_TRUE(SecretStore::shared().store("dropbox", "testkey", "kept"));
    SecretStore::resetForTesting(true);
    EXPECT_EQ(SecretStore::shared().lookup("dropbox", "testkey"), "kept");
    SecretStore::shared().clear("dropbox", "testkey");
    SecretStore::resetForTesting(false);
}

}  // namespace
