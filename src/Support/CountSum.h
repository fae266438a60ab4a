#pragma once

#include <QtGlobal>
#include <limits>

// Sums of stored counts. A hand-edited store can hold any 64-bit count, so a total stops at the
// type's limits instead of wrapping round into a negative figure (undefined behaviour besides).
inline qint64 addCounts(qint64 a, qint64 b) {
    qint64 sum = 0;
    if (!__builtin_add_overflow(a, b, &sum))
        return sum;
    return b > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
}

// Adds b into the running total a, saturating as addCounts does.
inline void addCountInto(qint64& total, qint64 b) { total = addCounts(total, b); }
