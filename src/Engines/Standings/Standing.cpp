/*
 * Ranks a list of shared rows in place. rankStandings sets each row's W−L, orders the rows through
 * sortByWminusL, which breaks W−L ties with hasHigherPct, and then measures games back from the
 * new first row. sortDivisionLeadersFirst only regroups a list that is already ranked.
 */
#include "Standing.h"

#include "StatRates.h"

#include <algorithm>

bool hasHigherPct(const Standing& a, const Standing& b) {
    return compareRates(winningPercentage(a.wins, a.losses), winningPercentage(b.wins, b.losses)) > 0;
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
