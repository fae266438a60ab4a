#pragma once

#include <QString>

#include <memory>
#include <vector>

// One team's row of a standings table. The ranked lists and the tables share the same row objects, so
// a magic number written through a table is seen in its division list.
struct Standing {
    QString ID = QStringLiteral("Undefined"); // the team's ID; the separator row keeps "Undefined"
    QString city = QStringLiteral("Undefined");
    QString name = QStringLiteral("Undefined");
    QString league = QStringLiteral("xx");
    QString division = QStringLiteral("xx");
    qint64 wins = 0;
    qint64 losses = 0;
    qint64 WminusL = 0;
    float games_back = 0; // always a whole number of half games
    QString magic_number; // "" until the pennant race computes it
    bool division_leader = false;
    bool wild_card = false;
};
using StandingPtr = std::shared_ptr<Standing>;
using StandingList = std::vector<StandingPtr>;

// True when a's percentage is above b's, compared exactly from the counts (w1·(w2+l2) against
// w2·(w1+l1)); a row without a decided game has percentage 0.
bool hasHigherPct(const Standing& a, const Standing& b);

// Stable: higher W−L first; rows level on W−L by higher percentage; rows level on both keep their order.
void sortByWminusL(StandingList& list);
// Stable: division leaders first, each group in its previous order.
void sortDivisionLeadersFirst(StandingList& list);
// Sets W−L, sorts by it and gives every row its games back from the first row (half the W−L gap).
void rankStandings(StandingList& list);
