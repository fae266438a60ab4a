#pragma once

#include "AppState.h"
#include "CopyPlayers.h"
#include "ManagedObjectContext.h"
#include "RecordsGoingWith.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <chrono>
#include <optional>
#include <utility>
#include <vector>

class StoreOwner;

// All store access goes through this class. Every page owns one; all of them share the one context
// and the app-wide lists, so it does not matter which object runs an operation: they differ only in
// their timing fields. Each operation times itself and prints a line when it took over half a second;
// failures print one console line and never raise. The methods are split into one file per record kind.
class myCoreData {
public:
    using Clock = std::chrono::steady_clock;

    myCoreData();

    Clock::time_point start_time;
    Clock::time_point stop_time;

    // ---- frame ----
    void PrintElapsedTime(const QString& label);
    void SetupMyDatabase();
    void SaveMyDatabase();

    // ---- seasons ----
    void RetrieveSeasonsCD();
    void SaveSeasonCD(const SeasonPtr& season);
    void DeleteSeasonCD(qsizetype position);
    void UpdateSeasonCD(qsizetype position);

    // ---- teams ----
    void RetrieveTeamsCD(const QString& retrievalType);
    std::vector<TeamPtr> RetrieveTeamsCoreData(const QString& season_id);
    qint64 TeamsInSeason(const QString& season_id);
    void SaveTeamCD(const TeamPtr& team);
    void DeleteTeamsCD(const QString& seasonID);
    void DeleteTeamCD(const QString& teamID);
    // Deletes this team's own row, not the first row holding its ID (a damaged store may hold two).
    // Nothing is deleted for a team without a live row of its own. Not saved.
    void DeleteTeamCD(const TeamPtr& team);
    void UpdateTeamCD(qsizetype position);
    void CopyTeamsCD(const QString& newSeasonID, const QString& oldSeasonID, qint64 copyPlayers);

    // ---- players ----
    void RetrievePlayersCD(const QString& retrievalType, bool validation);
    qint64 PlayersInSeason(const QString& season_id);
    std::vector<PlayerPtr> RetrievePlayersCoreData(const QString& season_id);
    void DeletePlayersCD(const QString& id, const QString& type);
    void DeletePlayerCD(const QString& playerID);
    // As DeleteTeamCD for a team record: this player's own row only. Not saved.
    void DeletePlayerCD(const PlayerPtr& player);
    void CopyPlayerCD(const CopyPlayersPtr& teamInfo);
    void SavePlayerCD(const PlayerPtr& player);
    void updatePlayerCD(qsizetype position);

    // ---- hitting lines ----
    void RetrieveHittingGamesCD(const QString& retrievalType, bool validation);
    std::vector<HitterGamePtr> RetrieveHittingGamesCoreData(const QString& season_id);
    qint64 HittingGamesInSeason(const QString& season_id);
    void SaveHittingGameCD(const HitterGamePtr& line);
    void DeleteHittingGamesCD(const QString& gameID);
    // The line updates write the loaded line at the position into its own stored row (nothing is
    // saved) and tell whether they wrote: false for a position outside the lists or a line without a
    // row of its own. The Game form writes the line's values, the Line form its "id" too.
    bool updateHittingGameCD(qsizetype position);
    bool updateHittingLineCD(qsizetype index);

    // ---- pitching lines ----
    void RetrievePitchingGamesCD(const QString& retrievalType, bool validation);
    std::vector<PitcherGamePtr> RetrievePitchingGamesCoreData(const QString& season_id);
    qint64 PitchingGamesInSeason(const QString& season_id);
    void SavePitchingGameCD(const PitcherGamePtr& line);
    void DeletePitchingGamesCD(const QString& gameID);
    // As for hitting lines.
    bool updatePitchingGameCD(qsizetype position);
    bool updatePitchingLineCD(qsizetype index);

    // ---- games ----
    void RetrieveGamesCD(const QString& retrievalType);
    std::vector<GamePtr> RetrieveGamesCoreData(const QString& season_id);
    qint64 GamesInSeason(const QString& season_id);
    void SaveGameCD(const GamePtr& game);
    void DeleteGameCD(const QString& gameID);
    // As DeleteTeamCD for a team record: this game's own row only. Not saved.
    void DeleteGameCD(const GamePtr& game);
    void DeleteGamesCD(const QString& seasonID);
    void UpdateGameCD(qsizetype position);
    void UpdateAllGamesCD();

    // ---- box-score rows ----
    void RetrieveBoxScoresCD(const QString& game_id);
    std::vector<BoxScorePtr> RetrieveBoxScoresCoreData(const QString& season_id);
    void SaveBoxScoreCD(const BoxScorePtr& boxScore);
    void DeleteBoxScoreForDeletedPlayerGameCD(const QString& player_id, const QString& game_id,
                                              qint64 pitcher_flag);
    void RemovePlayerBoxScoresCD(const QString& player_id);
    void DeleteBoxScoresCD(const QString& gameID);
    void UpdateDirtyBoxScoresCD();

    // ---- runs by inning ----
    void RetrieveAllBoxScoreRunsCD();
    void RetrieveBoxScoreRunsCD(const QString& boxscore_id);
    void SaveBoxScoreRunsCD(const BoxScoreRunsPtr& runs);
    void UpdateBoxScoreRunsCD();
    // Every runs record of the game, stored or loaded, goes from the store and the loaded lists; the
    // store is saved when one went.
    void DeleteBoxScoreRunsCD(const QString& gameID);

    // ---- one game's box score ----
    // The stored hitting or pitching lines of one game (by "game_id"), in store order, each record with
    // its own row; unsaved changes included, no app-wide list changed.
    std::vector<HitterGamePtr> RetrieveGameHittingLinesCD(const QString& game_id);
    std::vector<PitcherGamePtr> RetrieveGamePitchingLinesCD(const QString& game_id);
    // A player's figures so far in one season, up to and including one game: his lines of the season
    // dated on an earlier day, or on the game's day with a game number not above the game's. Home runs
    // are summed (not games with one); decisions are (wins, losses); saves and holds count lines with
    // the flag 1. A failed fetch prints its line and counts 0.
    qint64 HomeRunsSoFarInSeason(const QString& player_id, const QString& season_id,
                                 const QDateTime& game_date, qint64 game_number);
    std::pair<qint64, qint64> DecisionsSoFarInSeason(const QString& player_id, const QString& season_id,
                                                     const QDateTime& game_date, qint64 game_number);
    qint64 SavesSoFarInSeason(const QString& player_id, const QString& season_id, const QDateTime& game_date,
                              qint64 game_number);
    qint64 HoldsSoFarInSeason(const QString& player_id, const QString& season_id, const QDateTime& game_date,
                              qint64 game_number);

    // ---- what a delete takes along ----
    // Counts of the stored rows (unsaved work included) that the deletes of a team, a player or games
    // remove with them: a team's players and lines (by "team_id"); a player's lines and box-score rows
    // (by "player_id"); the games' lines and box-score rows (by "game_id") and runs records (by
    // "boxscore_id"). A failed count prints its console line and counts 0.
    RecordsGoingWith RecordsGoingWithTeamCD(const QString& team_id);
    RecordsGoingWith RecordsGoingWithPlayerCD(const QString& player_id);
    RecordsGoingWith RecordsGoingWithGamesCD(const QStringList& game_ids);

    // ---- routines shared by several kinds ----
    qint64 CountRecordsWith(const QString& entityName, const QString& key, const QString& value,
                            const QString& operationName);
    qint64 CountRecordsInSeason(const QString& season_id, const QString& entityName, const QString& label,
                                const QString& operationName);
    void DeleteRecordByID(const QString& id, const QString& entityName, const QString& label);
    // Deletes the record's own row when it is a live row of the entity; true when it did. Not saved.
    bool DeleteOwnRow(const RecordRow& record, const QString& entityName, const QString& label);
    void DeleteRecordsBySeason(const QString& season_id, const QString& entityName, const QString& label,
                               const QString& consoleText);
    void DeleteGameLinesByGameID(const QString& gameID, const QString& entityName, const QString& label);
    qint64 CountPitchingGames(const Predicate& predicate, const QString& label, const QString& operationName);

    // ---- whole-store reads and deletes that report success ----
    // Every stored record of one kind, in store order, built into the caller's own list; the app-wide
    // lists stay as they are. On a failed fetch: one console line, `records` emptied, false.
    bool FetchAllSeasonsCD(std::vector<SeasonPtr>& records);
    bool FetchAllTeamsCD(std::vector<TeamPtr>& records);
    bool FetchAllPlayersCD(std::vector<PlayerPtr>& records);
    bool FetchAllHittingGamesCD(std::vector<HitterGamePtr>& records);
    bool FetchAllPitchingGamesCD(std::vector<PitcherGamePtr>& records);
    bool FetchAllGamesCD(std::vector<GamePtr>& records);
    bool FetchAllBoxScoresCD(std::vector<BoxScorePtr>& records);
    bool FetchAllBoxScoreRunsCD(std::vector<BoxScoreRunsPtr>& records);
    // The texts of `keys` of every stored row of the entity (only the season's rows when `seasonID` is
    // given), one column per key in store order; a row without the value gives "Undefined", as in the
    // records. For counts over a whole store, which need a few keys and not the records. On a failed
    // fetch: one console line, `columns` emptied, false.
    bool FetchTextsCD(const QString& entityName, const QStringList& keys, std::vector<QStringList>& columns,
                      const std::optional<QString>& seasonID = std::nullopt);
    // Deletes the row of each (entity name, "id") pair, all or none: every row is looked up first, and
    // when any lookup fails nothing is deleted (false). An ID without a row is skipped. Nothing is saved.
    bool DeleteRecordsByIDCD(const std::vector<std::pair<QString, QString>>& entityAndIDs);
    // Deletes exactly these rows (those already deleted are skipped), whatever IDs they hold; how many
    // went. Nothing is saved.
    qsizetype DeleteRowsCD(const std::vector<ManagedObjectPtr>& rows);

    // ---- games of one player ----
    // The "game_id" of every stored hitting and pitching line of the player, unsaved changes included.
    QSet<QString> RetrievePlayerGameIDsCD(const QString& player_id);

    // ---- lines of one game ----
    // Every stored hitting and pitching line of the game (by "game_id") takes the date, and so does
    // every loaded line of it, also those no page retrieved. Nothing is saved.
    void SetGameLinesDateCD(const QString& gameID, const QDateTime& date);
    // Every stored and loaded hitting and pitching line of each game in the map takes that game's
    // number ("game_number"), so lines and games keep agreeing. Nothing is saved.
    void SetGameLinesNumbersCD(const QHash<QString, qint64>& numberByGameID);

    // ---- lines edited on the Edit Games page ----
    // The player's box-score rows of one kind (pitcher flag 0 or 1) in one game follow his line to
    // another game, where each takes the number after the highest of its team's rows of that kind;
    // when he has rows of that kind there already, they are removed instead. Nothing is saved. True
    // when a row changed.
    bool MoveBoxScoreRowsCD(const QString& player_id, const QString& from_game_id, const QString& to_game_id,
                            qint64 pitcher_flag);
    // Deletes this very stored line row (not the first row that shares its "id"). Not saved.
    void DeleteGameLineRowCD(const ManagedObjectPtr& row);

private:
    void startTiming() { start_time = Clock::now(); }
    void stopTiming(const QString& label) {
        stop_time = Clock::now();
        PrintElapsedTime(label);
    }
};

// Free functions of the store layer working on the shared context and lists.
void RemovePlayerGameData(const QString& playerID);
qint64 RetrieveNonActivePlayersCD();

// What the user is told of a failed save, whether a page or File > Save asked for it: the changes are
// kept for the next successful save, the reason, the file. A page's saves tell it once until a save
// succeeds again; File > Save tells it every time.
void reportSaveFailure(const StoreError& error);

// Set-up state shared by every data-access object.
extern StoreOwner* appDelegate;
extern ManagedObjectContext* managedContext;

// Builds the lookup indexes of the keys the pages fetch by. Only reads the rows: a store being opened
// on a worker may be indexed there, before the main thread sees it.
void prepareLookupIndexes(ManagedObjectContext& context);
extern myCoreData globalDatabase;
