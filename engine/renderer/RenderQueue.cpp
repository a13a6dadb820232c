/*
 * Files commands by the sign of their z-order and presents the three lists as one sequence; sort
 * must run after the last push and before reading.
 */
#include "engine/renderer/RenderQueue.h"

#include "engine/renderer/RenderCommand.h"

#include <algorithm>

namespace lumo2d {

void RenderQueue::push_back(RenderCommand* command) {
    float z = command->getGlobalOrder();
    if (z < 0) {
        m_queueNegZ.push_back(command);
    } else if (z > 0) {
        m_queuePosZ.push_back(command);
    } else {
        // NaN fails both comparisons and lands here, which keeps it out of the sorts, where it
        // would break the ordering std::sort requires.
        m_queue0.push_back(command);
    }
}

bool RenderQueue::compareGlobalOrder(const RenderCommand* a, const RenderCommand* b) {
    return a->getGlobalOrder() < b->getGlobalOrder();
}

void RenderQueue::sort() {
    std::sort(m_queueNegZ.begin(), m_queueNegZ.end(), compareGlobalOrder);
    std::sort(m_queuePosZ.begin(), m_queuePosZ.end(), compareGlobalOrder);
}

RenderCommand* RenderQueue::operator[](size_t index) const {
    if (index < m_queueNegZ.size()) {
        return m_queueNegZ[index];
    }
    // With 2 negative and 3 zero commands, index 4 becomes 2, the last of the zero list.
    index -= m_queueNegZ.size();
    if (index < m_queue0.size()) {
        return m_queue0[index];
    }
    index -= m_queue0.size();
    return index < m_queuePosZ.size() ? m_queuePosZ[index] : nullptr;
}

void RenderQueue::clear() {
    m_queueNegZ.clear();
    m_queue0.clear();
    m_queuePosZ.clear();
}

}  // namespace lumo2d
