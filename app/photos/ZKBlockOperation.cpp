/*
 * Uses plain new because std::make_shared cannot reach the private constructor.
 */
#include "app/photos/ZKBlockOperation.h"

std::shared_ptr<ZKBlockOperation> ZKBlockOperation::create(std::function<void()> block) {
    return std::shared_ptr<ZKBlockOperation>(new ZKBlockOperation(std::move(block)));
}
