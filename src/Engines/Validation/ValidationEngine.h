#pragma once

#include "BoxScore.h"
#include "BoxScoreRuns.h"
#include "Game.h"
#include "HitterGame.h"
#include "PitcherGame.h"
#include "Player.h"
#include "RecordRow.h"
#include "Season.h"
#include "Team.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

// The Validation page's computations: the season survey, the per-game detail and the orphan search,
// over the keys of the store's records the page read (from a snapshot of the store, or from records).
// Every lookup goes through hash sets of IDs built once per call, so a full store costs linear time.

// One record found by the orphan search. Fields a finder does not fill keep "Undefined".
struct Orphan {
    QString type = kUndefined;
    QString season = kUndefined;
    QString team = kUndefined;
    QString name = kUndefined;
    QString game = kUndefined;
    QString seasonID = kUndefined;
    QString teamID = kUndefined;
    QString playerID = kUndefined;
    QString gameID = kUndefined;
    QString ID = kUndefined;
    QString game_number = kUndefined;
    QString date = kUndefined;
    QString reason;
    // The stored entity the record lives in.
    QString entityName;
    // The very record found. IDs of a damaged store may collide, so the removal deletes this record's
    // own row, never "the row with this ID".
    std::shared_ptr<const RecordRow> record;
};

// One record as the orphan search reads it: the keys of its kind; the others keep their defaults.
struct OrphanKeys {
    QString ID{}, seasonID{}, teamID{}, playerID{}, gameID{};
    QString name{};                  // a season's or a team's
    QString city{};                  // a team's
    QString lastName{}, firstName{}; // a player's
    qint64 game_number = 0;          // a line's or a game's
    QDateTime date{};                // a line's game date or a game's date
    QString dateText{};              // a game's date text when it has one; otherwise `date` is formatted
    bool pitcher_flag = false;       // a box-score row's
    // What a removal deletes: the record itself, or else the row a record is made of once it is found.
    std::shared_ptr<const RecordRow> record{};
    const ManagedObjectPtr* row = nullptr;
};

// The records the orphan search reads, kind by kind, each kind in store order; a kind may be read more
// than once.
class OrphanSource {
public:
    enum class Kind { Season, Team, Player, Hitting, Pitching, Game, BoxScore, Runs };
    using Visit = std::function<void(const OrphanKeys&)>;

    virtual ~OrphanSource() = default;
    // Names a read that failed; a source with a failure is never searched.
    virtual QString failure() const = 0;
    virtual size_t count(Kind kind) const = 0;
    virtual void read(Kind kind, const Visit& visit) const = 0;
};

// Every record of the store, read for one survey or search. `failure` names a retrieval that failed;
// a snapshot with a failure is never searched.
struct StoreSnapshot {
    std::vector<SeasonPtr> seasons;
    std::vector<TeamPtr> teams;
    std::vector<PlayerPtr> players;
    std::vector<HitterGamePtr> hitting;
    std::vector<PitcherGamePtr> pitching;
    std::vector<GamePtr> games;
    std::vector<BoxScorePtr> boxScores;
    std::vector<BoxScoreRunsPtr> runs;
    QString failure;
};

// The findings of one search, or the reason there are none to remove.
struct OrphanSearch {
    std::vector<Orphan> orphans;
    QString problem; // not empty: the search stopped; nothing may be removed
};

// Posted before each finder: the status text and the progress value (-1 keeps the value).
using OrphanStep = std::function<void(const QString& text, int value)>;
// Asked between finders; true stops the search (its findings are then incomplete and dropped).
using OrphanCancelled = std::function<bool()>;

// Teams, players, lines, box-score rows and runs records whose season, team, player or game is missing;
// games whose season is missing and that no line refers to which is itself no orphan; box-score rows
// whose game has no line of their player and kind. A game of an existing season is never an orphan,
// played or not, and a line is never an orphan merely because its game's season is missing.
OrphanSearch findOrphans(const OrphanSource& source, const OrphanStep& step = {},
                         const OrphanCancelled& cancelled = {});
// The search over records read already; each orphan's record is the record found.
OrphanSearch findOrphans(const StoreSnapshot& snapshot, const OrphanStep& step = {},
                         const OrphanCancelled& cancelled = {});

// "Season: 2 Team, 5 Hitting" lines, one per season text in order of first finding, kinds in finder order;
// a runs record counts as "Runs by inning" (its type stays "Box Score").
QStringList orphanCountsBySeason(const std::vector<Orphan>& orphans);

// One row of the season survey.
struct SeasonData {
    QString id;
    QString name;
    qint64 teams = 0, players = 0, games = 0, hitting = 0, pitching = 0, boxscores = 0;
};

// The keys the survey counts by, read for each kind of record in store order: far less than the
// records themselves, which a whole store has too many of to build on every appearance of the page.
struct StoreKeys {
    std::vector<SeasonPtr> seasons;
    QStringList teamSeasons, playerSeasons, boxScoreSeasons;
    QStringList gameIDs, gameSeasons;           // one entry a game, in step
    QStringList hittingSeasons, hittingGames;   // one entry a hitting line, in step
    QStringList pitchingSeasons, pitchingGames; // one entry a pitching line, in step
};

// The keys of the records of a snapshot.
StoreKeys keysOf(const StoreSnapshot& snapshot);

// One row per season in snapshot order with its record counts, then the "Orphan" row (id empty):
// records whose season is missing, and lines whose season or game is missing.
std::vector<SeasonData> seasonSummary(const StoreKeys& keys);
std::vector<SeasonData> seasonSummary(const StoreSnapshot& snapshot);

// One row of a season's detail: a game and how many lines and box-score rows refer to it.
struct DetailData {
    qint64 game_number = 0, pitching_games = 0, hitting_games = 0, box_scores = 0;
};

// A game as the detail needs it.
struct GameKey {
    QString ID;
    qint64 game_number = 0;
};

// The games of stored ID and game-number texts, in ascending game number (store order among equal
// numbers, as a retrieval sorted by number gives them); a number that does not read counts 0.
std::vector<GameKey> gamesInNumberOrder(const QStringList& ids, const QStringList& numbers);

// One row per game, in the order of `games`, counting the game IDs of the lines and box-score rows.
std::vector<DetailData> seasonDetail(const std::vector<GameKey>& games, const QStringList& hittingGames,
                                     const QStringList& pitchingGames, const QStringList& boxScoreGames);
std::vector<DetailData> seasonDetail(const std::vector<GamePtr>& games,
                                     const std::vector<HitterGamePtr>& hitting,
                                     const std::vector<PitcherGamePtr>& pitching,
                                     const std::vector<BoxScorePtr>& boxScores);
