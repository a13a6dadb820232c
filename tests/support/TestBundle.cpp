/*
 * Points LUMORA_BUNDLE at a test's own folder and later puts the old value back. The variable
 * changes before each reset, so singletons built afterwards see the new value.
 */
#include "tests/support/TestBundle.h"

#include "platform/foundation/Files.h"
#include "tests/support/TestHome.h"

#include <gtest/gtest.h>

#include <cstdlib>

TestBundle::TestBundle(std::filesystem::path root) : m_root(std::move(root)) {
    if (const char* previous = std::getenv("LUMORA_BUNDLE")) {
        m_previous = previous;
    }
    std::filesystem::create_directories(m_root);
    setenv("LUMORA_BUNDLE", m_root.c_str(), 1);
    TestHome::resetSingletons();
}

TestBundle::~TestBundle() {
    // A variable that was set but empty comes back empty; only one that was absent is removed.
    if (m_previous) {
        setenv("LUMORA_BUNDLE", m_previous->c_str(), 1);
    } else {
        unsetenv("LUMORA_BUNDLE");
    }
    TestHome::resetSingletons();
}

void TestBundle::addFile(const std::string& name, std::string_view text) const {
    // EXPECT_TRUE records the failure and lets the test run on.
    EXPECT_TRUE(plat::files::writeFileAtomically(m_root / name, text)) << name;
}

void TestBundle::addFile(const std::string& name, const plat::Data& bytes) const {
    EXPECT_TRUE(plat::files::writeFileAtomically(m_root / name, bytes)) << name;
}
