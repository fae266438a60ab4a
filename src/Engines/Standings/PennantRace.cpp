#include "PennantRace.h"

#include "CountSum.h"

#include <algorithm>

namespace {

bool hasPlayed(const Standing& row) {
    return row.wins + row.losses > 0;
}

// The team and its record only: the wild-card steps give it its own ranking and marks.
StandingPtr wildCardRow(const Standing& source) {
    auto row = std::make_shared<Standing>(source);
    row->magic_number.clear();
    row->division_leader = false;
    row->wild_card = false;
    return row;
}

} // namespace

void computeMagicNumbers(StandingList& list, qint64 gamesInSeason) {
    if (gamesInSeason <= 0 || list.empty() || !hasPlayed(*list.front()))
        return;
    const qint64 leaderWins = list.front()->wins;
    list.front()->magic_number = QStringLiteral("-");
    for (auto row = list.begin() + 1; row != list.end(); ++row) {
        // The season's length is stored; wins and losses count games, so only the first sum can overflow.
        const qint64 magic = addCounts(gamesInSeason, 1 - (*row)->losses - leaderWins);
        (*row)->magic_number = magic > 0 ? QString::number(magic) : QStringLiteral("E");
    }
}

StandingList wildCardRows(const std::vector<const StandingList*>& sources,
                          const std::vector<const StandingList*>& leaderless) {
    // Each leader goes in front of the earlier ones, the other teams after them in list order: the order
    // that rows level on W−L and percentage keep.
    StandingList leaders;
    StandingList rows;
    for (const StandingList* source : sources) {
        for (size_t i = 0; i < source->size(); ++i) {
            StandingPtr row = wildCardRow(*(*source)[i]);
            row->division_leader = i == 0;
            if (i == 0)
                leaders.insert(leaders.begin(), row);
            else
                rows.push_back(row);
        }
    }
    for (const StandingList* source : leaderless)
        for (const StandingPtr& team : *source)
            rows.push_back(wildCardRow(*team));
    rows.insert(rows.begin(), leaders.begin(), leaders.end());
    // Ranking first makes the games back league-wide; the leaders then move ahead in their ranked order.
    rankStandings(rows);
    sortDivisionLeadersFirst(rows);
    return rows;
}

void assignWildCards(StandingList& league, qint64 spots) {
    StandingList others;
    std::copy_if(league.begin(), league.end(), std::back_inserter(others),
                 [](const StandingPtr& row) { return !row->division_leader; });
    const size_t holders =
        static_cast<size_t>(std::clamp<qint64>(spots, 0, static_cast<qint64>(others.size())));
    if (holders == 0)
        return;
    const float cut = others[holders - 1]->games_back;
    for (size_t i = 0; i < others.size(); ++i) {
        Standing& row = *others[i];
        if (i < holders) {
            row.wild_card = true;
            if (spots == 1)
                row.games_back = i + 1 < others.size() ? others[i + 1]->games_back - row.games_back : 0.0f;
            else
                row.games_back = cut - row.games_back;
        } else if (row.games_back == cut) {
            row.wild_card = true;
            row.games_back = 0;
        } else {
            row.games_back -= cut;
        }
    }
}

StandingList joinWildCardLists(const StandingList& nationalLeague, const StandingList& americanLeague) {
    StandingList table;
    if (!nationalLeague.empty() && hasPlayed(*nationalLeague.front()))
        table = nationalLeague;
    if (!americanLeague.empty() && hasPlayed(*americanLeague.front())) {
        auto separator = std::make_shared<Standing>();
        separator->city = QStringLiteral(" ");
        separator->name = QStringLiteral(" ");
        separator->division_leader = true;
        separator->wild_card = true;
        table.push_back(separator);
        table.insert(table.end(), americanLeague.begin(), americanLeague.end());
    }
    return table;
}
