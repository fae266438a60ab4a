#pragma once

#include "SeasonIndex.h"
#include "Validation.h"

#include <QString>
#include <array>
#include <optional>
#include <utility>
#include <vector>

// The eleven groups of consistency checks over a season's games and lines. Each group has a check box
// on the page; a run looks only at the groups whose box is on and reads the records only.

enum class GameCheck {
    Hitting,
    Pitching,
    Game,
    GameHBP,
    GameHR,
    GameWalks,
    GameStrikeouts,
    GameHits,
    GameRuns,
    Opponent,
    Tie,
};
inline constexpr int kGameCheckCount = 11;
// Indexed by GameCheck.
using GameCheckBoxes = std::array<bool, kGameCheckCount>;
using GameCheckCounts = std::array<qint64, kGameCheckCount>;

// "Hitting", "Game HBP", ... the box's title while no run has counted for it.
QString plainCheckTitle(GameCheck check);
// The plain title, followed by " (" + count + ")" when the box was on for the run.
QString checkTitle(GameCheck check, bool on, qint64 count);

struct GameCheckRun {
    std::vector<Validation> findings; // by game number; one game's findings in the order of the checks
    GameCheckCounts counts{};         // findings counted for each box
};

// One run of the checks whose boxes are on. Every game and line is looked up through the index, so
// the run costs one pass over the season's records.
GameCheckRun runGameChecks(const SeasonIndex& season, const GameCheckBoxes& on);

// The two clubs a game is known to be between: its home and visitor, or else its winner and loser;
// none when neither pair is set.
std::optional<std::pair<QString, QString>> knownClubs(const Game& game);

// "Undefined" or empty: no team or game is named.
bool isUnsetReference(const QString& reference);
