#pragma once
// An immutable, ordered list of library objects, with the query that made it so that a change can
// say what the same query gives afterwards.

#include <functional>
#include <memory>
#include <vector>

namespace plat::media {

struct LibrarySnapshot;

template <class T>
class FetchResult {
public:
    static constexpr long kNotFound = -1;
    using Objects = std::vector<std::shared_ptr<const T>>;
    using Query = std::function<Objects(const LibrarySnapshot&)>;

    FetchResult() = default;
    FetchResult(Objects objects, Query query) : m_objects(std::move(objects)), m_query(std::move(query)) {}

    long count() const { return static_cast<long>(m_objects.size()); }
    const std::shared_ptr<const T>& objectAtIndex(long index) const { return m_objects.at(static_cast<size_t>(index)); }
    const Objects& objects() const { return m_objects; }
    std::shared_ptr<const T> firstObject() const { return m_objects.empty() ? nullptr : m_objects.front(); }
    // By identifier; kNotFound when absent.
    long indexOfObject(const T& object) const {
        for (size_t i = 0; i < m_objects.size(); ++i) {
            if (m_objects[i]->localIdentifier == object.localIdentifier) {
                return static_cast<long>(i);
            }
        }
        return kNotFound;
    }
    const Query& query() const { return m_query; }

private:
    Objects m_objects;
    Query m_query;
};

}  // namespace plat::media
