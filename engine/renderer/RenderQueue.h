#pragma once
// The commands of one render queue in three lists by the sign of their global z-order: below 0,
// 0 (and NaN), above 0. The zero list keeps submission order; sort orders the other two. Clearing
// keeps the lists' storage.

#include <cstddef>
#include <vector>

namespace lumo2d {

class RenderCommand;

class RenderQueue {
public:
    void push_back(RenderCommand* command);
    size_t size() const { return m_queueNegZ.size() + m_queue0.size() + m_queuePosZ.size(); }
    void sort();
    // Addresses negative, zero and positive lists in turn; null past the end.
    RenderCommand* operator[](size_t index) const;
    void clear();

private:
    static bool compareGlobalOrder(const RenderCommand* a, const RenderCommand* b);

    std::vector<RenderCommand*> m_queueNegZ;
    std::vector<RenderCommand*> m_queue0;
    std::vector<RenderCommand*> m_queuePosZ;
};

}  // namespace lumo2d
