#pragma once

#include <QtGlobal>
#include <optional>
#include <vector>

// Hands out the numbers of new rows' "z" ids at a save: from the file's counter while it lasts,
// then the lowest numbers no row holds, so a store whose counter has reached the end of the range
// can still take new rows. Ids run from 1 to maxID.
class FileIDAllocator {
public:
    // usedIDs: the numbers rows already hold, in any order; nextID: the file's counter. A counter
    // at or below a used number starts past the largest one instead, so no number is given twice.
    FileIDAllocator(std::vector<qint64> usedIDs, qint64 nextID, qint64 maxID);

    // Whether `count` more ids can be handed out.
    bool canTake(qint64 count) const;
    // The next id; nullopt when none is left.
    std::optional<qint64> take();
    // The counter to write in the file: one past the last id the counter gave, maxID + 1 once
    // it has run out.
    qint64 nextID() const { return m_next; }

private:
    std::optional<qint64> takeLowestFree();

    std::vector<qint64> m_used; // sorted, without repeats, all below the counter's first number
    qint64 m_next;              // the counter's next number; m_max + 1 when it has run out
    qint64 m_max;
    qint64 m_gapLimit;         // the gaps lie below the counter's first number
    qint64 m_taken = 0;        // ids handed out so far
    qint64 m_gapCandidate = 1; // every free number below it is handed out
    size_t m_usedPosition = 0; // the first used number not below m_gapCandidate
};
