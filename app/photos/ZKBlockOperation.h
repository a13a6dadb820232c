#pragma once
// A block operation that carries a number; the photo screen keeps page + 1 in it to find a queued
// load again.

#include "platform/core/Operation.h"

#include <cstdint>
#include <functional>
#include <memory>

class ZKBlockOperation : public plat::BlockOperation {
public:
    static std::shared_ptr<ZKBlockOperation> create(std::function<void()> block);

    int64_t tag() const { return m_tag; }
    void setTag(int64_t tag) { m_tag = tag; }

private:
    explicit ZKBlockOperation(std::function<void()> block) : plat::BlockOperation(std::move(block)) {}

    int64_t m_tag = 0;
};
