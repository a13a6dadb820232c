#pragma once
// What a library change did to one fetch result: the result after the change, and the indexes
// removed (in the old result), inserted and changed (in the new one), and whether items moved.

#include "platform/media/FetchResult.h"

#include <set>

namespace plat::media {

template <class T>
struct FetchResultChangeDetails {
    FetchResult<T> fetchResultBeforeChanges;
    FetchResult<T> fetchResultAfterChanges;
    bool hasIncrementalChanges = true;
    std::set<long> removedIndexes;
    std::set<long> insertedIndexes;
    std::set<long> changedIndexes;
    bool hasMoves = false;
};

}  // namespace plat::media
