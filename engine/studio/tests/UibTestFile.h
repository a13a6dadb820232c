#pragma once
// The binary twins that the build writes from tests/data/studio/uib/*.json, and a loader bound to a
// copy of such bytes placed at an odd address, since records sit at any offset of a file buffer.

#include "engine/studio/UibLoader.h"
#include "tests/support/BuildData.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace lumostudio::testing {

// <name>.uib, or <name>.z.uib with its body compressed.
inline std::string uibTwin(const std::string& name, bool compressed = false) {
    std::string bytes =
        support::readFileBytes(support::buildDataPath("studio/uib/" + name + (compressed ? ".z.uib" : ".uib")));
    EXPECT_FALSE(bytes.empty()) << name << ": the build writes it";
    return bytes;
}

class BoundUib {
public:
    explicit BoundUib(const std::string& bytes) : m_storage(bytes.size() + 1), m_size(bytes.size()) {
        if (!bytes.empty()) {
            std::memcpy(buffer(), bytes.data(), bytes.size());
        }
        m_bound = m_loader.loadBuffer(buffer(), m_size);
    }

    bool bound() const { return m_bound; }
    UibLoader& loader() { return m_loader; }
    const UibLoader* get() const { return &m_loader; }
    const UibNode* root() const { return m_loader.getRootNode(); }
    unsigned char* buffer() { return m_storage.data() + 1; }
    size_t size() const { return m_size; }

    // Where a node of a stored file sits in the file's bytes.
    size_t offsetOf(const UibNode* node) { return reinterpret_cast<const unsigned char*>(node) - buffer(); }

    // The node reached from the root through member names, or "#i" for element i; null when absent.
    const UibNode* at(const std::vector<std::string>& path) const {
        const UibNode* node = root();
        for (const std::string& step : path) {
            if (node == nullptr) {
                return nullptr;
            }
            const UibNode* children = node->getChildArray(&m_loader);
            const UibNode* next = nullptr;
            for (int i = 0; i < node->getChildNum() && next == nullptr; ++i) {
                const bool match =
                    step[0] == '#' ? i == std::atoi(step.c_str() + 1) : step == children[i].getName(&m_loader);
                next = match ? &children[i] : nullptr;
            }
            node = next;
        }
        return node;
    }

private:
    std::vector<unsigned char> m_storage;
    size_t m_size;
    UibLoader m_loader;
    bool m_bound = false;
};

}  // namespace lumostudio::testing
