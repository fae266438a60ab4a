#pragma once

#include "Game.h"
#include "HitterGame.h"
#include "PitcherGame.h"
#include "Player.h"
#include "Team.h"

#include <QHash>
#include <QString>
#include <span>
#include <vector>

// The records of one season that the game checks and the game bookkeeping read, held elsewhere.
struct SeasonRecordsView {
    std::span<const GamePtr> games;
    std::span<const HitterGamePtr> hitting;
    std::span<const PitcherGamePtr> pitching;
    std::span<const TeamPtr> teams;
    std::span<const PlayerPtr> players;
};

// The lines of one game, each kind in the order of the season's lists.
struct GameLines {
    std::vector<const HitterGame*> hitting;
    std::vector<const PitcherGame*> pitching;
    bool empty() const { return hitting.empty() && pitching.empty(); }
};

// Lookups over a season built once, so a check of every game costs one pass over the lines rather than
// one pass per game. Lines group by their whole game ID; teams and players are found by whole ID, the
// first in list order winning. The index points into the records: they must outlive it.
class SeasonIndex {
public:
    explicit SeasonIndex(const SeasonRecordsView& records);

    const SeasonRecordsView& records() const { return m_records; }

    // The game's lines; none for an ID no line names.
    const GameLines& linesOf(const QString& gameID) const;
    // The first game with this ID, or null.
    const Game* game(const QString& gameID) const;

    // The team's city, or "Not Found".
    QString teamCity(const QString& teamID) const;
    // The team's city, a blank and its name, or "Not Found".
    QString teamFullName(const QString& teamID) const;
    // The team's abbreviation, or "XXX".
    QString teamAbbr(const QString& teamID) const;
    // The player's last name, ", " and first name, or "Not found".
    QString playerName(const QString& playerID) const;

private:
    const Team* team(const QString& teamID) const;

    SeasonRecordsView m_records;
    QHash<QString, GameLines> m_linesByGame;
    QHash<QString, const Game*> m_gamesByID;
    QHash<QString, const Team*> m_teamsByID;
    QHash<QString, const Player*> m_playersByID;
};
