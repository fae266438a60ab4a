/*
 * Cleans the used numbers and starts the counter past them; take gives counter numbers until they
 * pass maxID, then scans upward for the numbers below the counter's start that no row holds,
 * keeping its place in the sorted used list between calls.
 */
#include "FileIDAllocator.h"

#include <algorithm>

FileIDAllocator::FileIDAllocator(std::vector<qint64> usedIDs, qint64 nextID, qint64 maxID)
    : m_used(std::move(usedIDs)), m_max(maxID) {
    std::erase_if(m_used, [maxID](qint64 id) { return id < 1 || id > maxID; });
    std::sort(m_used.begin(), m_used.end());
    m_used.erase(std::unique(m_used.begin(), m_used.end()), m_used.end());
    const qint64 pastUsed = m_used.empty() ? 1 : m_used.back() + 1;
    // Example: used {3, 7}, nextID 5, maxID 7: pastUsed is 8, so m_next is 8, and the counter has
    // already run out.
    m_next = std::clamp<qint64>(std::max(nextID, pastUsed), 1, maxID + 1);
    m_gapLimit = m_next - 1;
}

bool FileIDAllocator::canTake(qint64 count) const {
    return count <= m_max - qint64(m_used.size()) - m_taken;
}

std::optional<qint64> FileIDAllocator::take() {
    if (m_next <= m_max) {
        ++m_taken;
        return m_next++;
    }
    return takeLowestFree();
}

std::optional<qint64> FileIDAllocator::takeLowestFree() {
    for (; m_gapCandidate <= m_gapLimit; ++m_gapCandidate) {
        while (m_usedPosition < m_used.size() && m_used[m_usedPosition] < m_gapCandidate)
            ++m_usedPosition;
        if (m_usedPosition == m_used.size() || m_used[m_usedPosition] != m_gapCandidate) {
            ++m_taken;
            return m_gapCandidate++;
        }
    }
    return std::nullopt;
}
