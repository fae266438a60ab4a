#include "Standing.h"

#include <algorithm>

namespace {

// A row without a decided game counts as 0 of 1, so the cross-multiplication still compares it as 0.
qint64 decidedGames(const Standing& row) {
    return std::max<qint64>(row.wins + row.losses, 1);
}

} // namespace

bool hasHigherPct(const Standing& a, const Standing& b) {
    return a.wins * decidedGames(b) > b.wins * decidedGames(a);
}

void sortByWminusL(StandingList& list) {
    std::stable_sort(list.begin(), list.end(), [](const StandingPtr& a, const StandingPtr& b) {
        if (a->WminusL != b->WminusL)
            return a->WminusL > b->WminusL;
        return hasHigherPct(*a, *b);
    });
}

void sortDivisionLeadersFirst(StandingList& list) {
    std::stable_partition(list.begin(), list.end(),
                          [](const StandingPtr& row) { return row->division_leader; });
}

void rankStandings(StandingList& list) {
    if (list.empty())
        return;
    for (const StandingPtr& row : list)
        row->WminusL = row->wins - row->losses;
    sortByWminusL(list);
    const qint64 lead = list.front()->WminusL;
    for (const StandingPtr& row : list)
        row->games_back = static_cast<float>(lead - row->WminusL) * 0.5f;
}
