#pragma once
// A bundle of its own for one test: a folder that LUMORA_BUNDLE points at while it lives, with the
// cached singletons reset on the way in and out.

#include "platform/foundation/Data.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

class TestBundle {
public:
    explicit TestBundle(std::filesystem::path root);
    ~TestBundle();
    TestBundle(const TestBundle&) = delete;
    TestBundle& operator=(const TestBundle&) = delete;

    const std::filesystem::path& root() const { return m_root; }
    // Writes a file into the bundle; fails the test when it cannot.
    void addFile(const std::string& name, std::string_view text) const;
    void addFile(const std::string& name, const plat::Data& bytes) const;

private:
    std::filesystem::path m_root;
    std::optional<std::string> m_previous;
};
