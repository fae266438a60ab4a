// What the deletes of a team, a player and games take along, counted for their questions.
#include "myCoreData.h"

#include <QSet>

namespace {

// Entity names, used both as the counted entities and as the keys of the counts.
const QString kPlayer = QStringLiteral("Player");
const QString kHitting = QStringLiteral("HittingGame");
const QString kPitching = QStringLiteral("PitchingGame");
const QString kBoxScore = QStringLiteral("BoxScore");
const QString kBoxScoreRuns = QStringLiteral("BoxScoreRuns");

} // namespace

// Each count is one CountRecordsWith call on team_id. Box-score rows and runs records are not
// counted for a team.
RecordsGoingWith myCoreData::RecordsGoingWithTeamCD(const QString& team_id) {
    startTiming();
    const QString key = QStringLiteral("team_id");
    const QString operation = QStringLiteral("RecordsGoingWithTeamCD(team_id:)");
    RecordsGoingWith along;
    along.players = CountRecordsWith(kPlayer, key, team_id, operation);
    along.hittingLines = CountRecordsWith(kHitting, key, team_id, operation);
    along.pitchingLines = CountRecordsWith(kPitching, key, team_id, operation);
    stopTiming(QStringLiteral("RecordsGoingWithTeamCD"));
    return along;
}

// Counts by player_id across every game. There is no players count, and runs records are not
// counted here.
RecordsGoingWith myCoreData::RecordsGoingWithPlayerCD(const QString& player_id) {
    startTiming();
    const QString key = QStringLiteral("player_id");
    const QString operation = QStringLiteral("RecordsGoingWithPlayerCD(player_id:)");
    RecordsGoingWith along;
    along.hittingLines = CountRecordsWith(kHitting, key, player_id, operation);
    along.pitchingLines = CountRecordsWith(kPitching, key, player_id, operation);
    along.boxScoreRows = CountRecordsWith(kBoxScore, key, player_id, operation);
    stopTiming(QStringLiteral("RecordsGoingWithPlayerCD"));
    return along;
}

// The counts are summed over the distinct game IDs, and an empty list gives all zeros.
RecordsGoingWith myCoreData::RecordsGoingWithGamesCD(const QStringList& game_ids) {
    startTiming();
    const QString key = QStringLiteral("game_id");
    const QString operation = QStringLiteral("RecordsGoingWithGamesCD(game_ids:)");
    RecordsGoingWith along;
    // A game named twice is deleted once: its rows count once.
    for (const QString& game_id : QSet<QString>(game_ids.begin(), game_ids.end())) {
        along.hittingLines += CountRecordsWith(kHitting, key, game_id, operation);
        along.pitchingLines += CountRecordsWith(kPitching, key, game_id, operation);
        along.boxScoreRows += CountRecordsWith(kBoxScore, key, game_id, operation);
        // Runs records hold their game's ID in boxscore_id, the same key DeleteBoxScoreRunsCD
        // deletes by.
        along.runsRecords +=
            CountRecordsWith(kBoxScoreRuns, QStringLiteral("boxscore_id"), game_id, operation);
    }
    stopTiming(QStringLiteral("RecordsGoingWithGamesCD"));
    return along;
}
