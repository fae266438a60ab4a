// The data layer and the game bookkeeping on a full season, set up as the program sets them up:
// settling the games of a day of recorded lines, deleting a player with everything he left behind,
// and the season retrievals every page starts with.

#include "AppState.h"
#include "BenchMain.h"
#include "GameBookkeeping.h"
#include "ProgramStoreSession.h"

#include <QSet>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <optional>

namespace {

bool openSession(benchmark::State& state, std::optional<ProgramStoreSession>& session) {
    session.emplace();
    if (!session->isReady()) {
        state.SkipWithError("the full-season store could not be made or opened");
        return false;
    }
    return true;
}

// What the Entry and Edit Games pages do for a changed line: write it back and mark its game.
void changeHittingLine(myCoreData& db, qsizetype position) {
    const HitterGamePtr& line = loadedHitterGames[static_cast<std::size_t>(position)];
    line->so += 1;
    db.updateHittingGameCD(position);
    findOrCreateGame(line->game_number, line->teamID, line->opponentID, line->seasonID);
}

void changePitchingLine(myCoreData& db, qsizetype position) {
    const PitcherGamePtr& line = loadedPitcherGames[static_cast<std::size_t>(position)];
    line->so += 1;
    db.updatePitchingGameCD(position);
    findOrCreateGame(line->game_number, line->teamID, line->opponentID, line->seasonID);
}

// Every line of the given games, of both teams, changed once.
qint64 changeEveryLineOf(myCoreData& db, const QSet<qint64>& gameNumbers) {
    qint64 changed = 0;
    for (std::size_t i = 0; i < loadedHitterGames.size(); ++i)
        if (gameNumbers.contains(loadedHitterGames[i]->game_number)) {
            changeHittingLine(db, static_cast<qsizetype>(i));
            ++changed;
        }
    for (std::size_t i = 0; i < loadedPitcherGames.size(); ++i)
        if (gameNumbers.contains(loadedPitcherGames[i]->game_number)) {
            changePitchingLine(db, static_cast<qsizetype>(i));
            ++changed;
        }
    return changed;
}

// The first hitting and the first pitching line of each of the given games changed: two lines a game.
qint64 changeTwoLinesOfEach(myCoreData& db, const std::vector<qint64>& gameNumbers) {
    qint64 changed = 0;
    for (qint64 number : gameNumbers) {
        const auto hitting =
            std::find_if(loadedHitterGames.begin(), loadedHitterGames.end(),
                         [number](const HitterGamePtr& line) { return line->game_number == number; });
        if (hitting != loadedHitterGames.end()) {
            changeHittingLine(db, hitting - loadedHitterGames.begin());
            ++changed;
        }
        const auto pitching =
            std::find_if(loadedPitcherGames.begin(), loadedPitcherGames.end(),
                         [number](const PitcherGamePtr& line) { return line->game_number == number; });
        if (pitching != loadedPitcherGames.end()) {
            changePitchingLine(db, pitching - loadedPitcherGames.begin());
            ++changed;
        }
    }
    return changed;
}

// The current team's next 15 games from the given game number on (it plays one a day).
std::vector<qint64> teamGamesFrom(qint64 firstNumber) {
    std::vector<qint64> numbers;
    for (const HitterGamePtr& line : loadedHitterGames)
        if (line->game_number >= firstNumber &&
            std::find(numbers.begin(), numbers.end(), line->game_number) == numbers.end())
            numbers.push_back(line->game_number);
    std::sort(numbers.begin(), numbers.end());
    numbers.resize(std::min<std::size_t>(numbers.size(), 15));
    return numbers;
}

bool settledAndSaved(benchmark::State& state) {
    if (!changedGameIDs.isEmpty() || managedContext->hasChanges()) {
        state.SkipWithError("updateChangedGames left changed games or unsaved changes");
        return false;
    }
    return true;
}

// Times updateChangedGames on a fresh session each iteration. Untimed before it, changeLines loads a
// page's lists and changes lines of the session's store, and tells how many it changed.
template <typename ChangeLines>
void timeUpdateChangedGames(benchmark::State& state, ChangeLines changeLines) {
    std::optional<ProgramStoreSession> session;
    qint64 changed = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (!openSession(state, session))
            break;
        changed = changeLines(*session);
        state.ResumeTiming();

        updateChangedGames();

        state.PauseTiming();
        const bool ok = settledAndSaved(state);
        session.reset();
        state.ResumeTiming();
        if (!ok)
            break;
    }
    state.counters["changed_lines"] = static_cast<double>(changed);
}

// One day of the season (15 games, all 30 teams) recorded again with the season's lists loaded: every
// line of both teams of each game is changed, so each game is re-derived against the whole season.
void BM_UpdateChangedGames_OneDaySeasonLists(benchmark::State& state) {
    timeUpdateChangedGames(state, [](ProgramStoreSession& session) {
        myCoreData& db = session.db;
        db.RetrieveTeamsCD(QStringLiteral("Season"));
        db.RetrieveGamesCD(QStringLiteral("Season"));
        db.RetrieveHittingGamesCD(QStringLiteral("Season"), false);
        db.RetrievePitchingGamesCD(QStringLiteral("Season"), false);
        const auto& day = session.season().oneDayGameNumbers;
        return changeEveryLineOf(db, QSet<qint64>(day.begin(), day.end()));
    });
}
BENCHMARK(BM_UpdateChangedGames_OneDaySeasonLists)->Unit(benchmark::kMillisecond)->Iterations(2);

// The Entry page's state: one team chosen, its lines loaded. Fifteen of its games recorded, two lines
// changed in each (30 lines on the team's side).
void BM_UpdateChangedGames_TeamFifteenGames(benchmark::State& state) {
    timeUpdateChangedGames(state, [](ProgramStoreSession& session) {
        myCoreData& db = session.db;
        currentTeamID = session.season().busyPlayerTeamID;
        db.RetrieveTeamsCD(QStringLiteral("Season"));
        db.RetrieveGamesCD(QStringLiteral("Season"));
        db.RetrievePlayersCD(QStringLiteral("Team"), false);
        db.RetrieveHittingGamesCD(QStringLiteral("Team"), false);
        db.RetrievePitchingGamesCD(QStringLiteral("Team"), false);
        return changeTwoLinesOfEach(db, teamGamesFrom(session.season().oneDayGameNumbers.front()));
    });
}
BENCHMARK(BM_UpdateChangedGames_TeamFifteenGames)->Unit(benchmark::kMillisecond)->Iterations(2);

qint64 rowsOfPlayer(const QString& entity, const QString& playerID) {
    return managedContext->count(
        FetchRequest(entity).where(keyEquals(QStringLiteral("player_id"), playerID)));
}

// The Teams page's delete: the player's row, his hitting and pitching lines and his box-score rows,
// made permanent by the box-score removal's save.
void BM_DeleteOnePlayer(benchmark::State& state) {
    std::optional<ProgramStoreSession> session;
    qint64 removed = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (!openSession(state, session))
            break;
        myCoreData& db = session->db;
        const QString playerID = session->season().busyPlayerID;
        removed = rowsOfPlayer(QStringLiteral("HittingGame"), playerID) +
                  rowsOfPlayer(QStringLiteral("PitchingGame"), playerID) +
                  rowsOfPlayer(QStringLiteral("BoxScore"), playerID);
        state.ResumeTiming();

        db.DeletePlayerCD(playerID);
        RemovePlayerGameData(playerID);
        db.RemovePlayerBoxScoresCD(playerID);
        db.SaveMyDatabase();

        state.PauseTiming();
        const bool ok = !managedContext->hasChanges() &&
                        rowsOfPlayer(QStringLiteral("HittingGame"), playerID) == 0 &&
                        rowsOfPlayer(QStringLiteral("BoxScore"), playerID) == 0;
        if (!ok)
            state.SkipWithError("the player's rows are not all deleted and saved");
        session.reset();
        state.ResumeTiming();
        if (!ok)
            break;
    }
    state.counters["rows_removed"] = static_cast<double>(removed);
}
BENCHMARK(BM_DeleteOnePlayer)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_RetrievePlayersSeason(benchmark::State& state) {
    std::optional<ProgramStoreSession> session;
    if (!openSession(state, session))
        return;
    session->db.RetrieveTeamsCD(QStringLiteral("Season"));
    for (auto _ : state)
        session->db.RetrievePlayersCD(QStringLiteral("Season"), false);
    state.counters["players"] = static_cast<double>(loadedPlayers.size());
}
BENCHMARK(BM_RetrievePlayersSeason)->Unit(benchmark::kMillisecond);

void BM_RetrieveHittingGamesSeason(benchmark::State& state) {
    std::optional<ProgramStoreSession> session;
    if (!openSession(state, session))
        return;
    for (auto _ : state)
        session->db.RetrieveHittingGamesCD(QStringLiteral("Season"), false);
    state.counters["lines"] = static_cast<double>(loadedHitterGames.size());
}
BENCHMARK(BM_RetrieveHittingGamesSeason)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return runBenchmarks(argc, argv);
}
