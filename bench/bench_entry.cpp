// The Entry page on a full season: recording one hitting line for an everyday hitter and showing his
// season totals, with his team's lists loaded the way the page loads them when the team is chosen.

#include "AppState.h"
#include "BenchMain.h"
#include "EntryEngine.h"
#include "GameBookkeeping.h"
#include "ProgramStoreSession.h"

#include <QStringList>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <optional>

namespace {

// A line as the user types it: 4 at-bats, a run, two hits (one a double), an RBI, a walk, a strikeout.
const QStringList kTypedLine{"4", "1", "2", "1", "1", "0", "0", "1", "1",
                             "0", "0", "0", "0", "0", "0", "0", "0"};

// The season load, then the team choice (no schedule: the season's games stay loaded).
void loadTeamAsThePageDoes(myCoreData& db, const QString& teamID) {
    db.RetrieveTeamsCD(QStringLiteral("Season"));
    db.RetrieveGamesCD(QStringLiteral("Season"));
    currentTeamID = teamID;
    db.RetrievePlayersCD(QStringLiteral("Team"), false);
    db.RetrieveHittingGamesCD(QStringLiteral("Team"), false);
    db.RetrievePitchingGamesCD(QStringLiteral("Team"), false);
}

// A game the player already has a line in, from the middle of the season: recording another line for
// it finds the game instead of creating one.
HitterGamePtr existingLineOf(const QString& playerID) {
    std::vector<HitterGamePtr> lines;
    std::copy_if(loadedHitterGames.begin(), loadedHitterGames.end(), std::back_inserter(lines),
                 [&playerID](const HitterGamePtr& line) { return line->playerID == playerID; });
    return lines.empty() ? nullptr : lines[lines.size() / 2];
}

QString gameIDOfNumber(qint64 gameNumber) {
    const auto game = std::find_if(loadedGames.begin(), loadedGames.end(),
                                   [gameNumber](const GamePtr& g) { return g->game_number == gameNumber; });
    return game == loadedGames.end() ? QStringLiteral("Not Found") : (*game)->ID;
}

struct ShownTotals {
    QStringList counts;
    QStringList rates;
};

ShownTotals recordHittingLine(myCoreData& db, const HitterGame& sameGame) {
    if (firstUnacceptableField(kTypedLine, false))
        return {};
    auto line = std::make_shared<HitterGame>();
    fillHittingCounts(*line, kTypedLine);
    line->ID = newRecordID();
    line->playerID = sameGame.playerID;
    line->teamID = currentTeamID;
    line->seasonID = currentSeasonID;
    line->opponentID = sameGame.opponentID;
    line->game_date = sameGame.game_date;
    line->game_number = sameGame.game_number;
    findOrCreateGame(line->game_number, currentTeamID, line->opponentID, currentSeasonID);
    line->gameID = gameIDOfNumber(line->game_number);
    db.SaveHittingGameCD(line);
    loadedHitterGames.push_back(line);

    const Hitter totals = seasonHittingTotals(loadedHitterGames, line->playerID);
    const HittingRates rates = hittingRates(totals);
    return {hittingTotalsTexts(totals),
            {threeDecimalRateText(rates.avg), threeDecimalRateText(rates.slg),
             threeDecimalRateText(rates.obp), threeDecimalRateText(rates.ops)}};
}

// Takes the recorded line back out of the list and the context, so every iteration starts alike.
void forgetRecordedLine() {
    const HitterGamePtr line = loadedHitterGames.back();
    loadedHitterGames.pop_back();
    hittingGamesCD.pop_back();
    managedContext->deleteObject(line->row);
}

void BM_RecordHittingLineAndShowTotals(benchmark::State& state) {
    ProgramStoreSession session;
    if (!session.isReady()) {
        state.SkipWithError("the full-season store could not be made or opened");
        return;
    }
    loadTeamAsThePageDoes(session.db, session.season().busyPlayerTeamID);
    const HitterGamePtr sameGame = existingLineOf(session.season().busyPlayerID);
    if (!sameGame) {
        state.SkipWithError("the busy player has no loaded line");
        return;
    }
    const std::size_t gamesBefore = loadedGames.size();
    qint64 gamesShown = 0;
    for (auto _ : state) {
        const ShownTotals shown = recordHittingLine(session.db, *sameGame);
        benchmark::DoNotOptimize(shown);

        state.PauseTiming();
        gamesShown = seasonHittingTotals(loadedHitterGames, sameGame->playerID).g;
        forgetRecordedLine();
        state.ResumeTiming();
    }
    if (loadedGames.size() != gamesBefore)
        state.SkipWithError("the game lookup created a game instead of finding it");
    state.counters["team_lines"] = static_cast<double>(loadedHitterGames.size());
    state.counters["player_games"] = static_cast<double>(gamesShown);
}
BENCHMARK(BM_RecordHittingLineAndShowTotals)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    return runBenchmarks(argc, argv);
}
