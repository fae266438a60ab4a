/*
 * Tests how db.RetrievePlayerGameIDsCD collects the set of games a player has lines in, from both
 * hitting and pitching rows. It reads the context, so unsaved inserts count and lines deleted in
 * the context do not. A line without a game_id is skipped. When the first fetch fails, the
 * function prints a message and still returns the games from the pitching lines.
 */
#include "StoreFixture.h"
#include "Support/QStringPrinter.h"

#include <gmock/gmock.h>

using testing::StartsWith;
using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

namespace {

const QString kHitting = QStringLiteral("HittingGame");
const QString kPitching = QStringLiteral("PitchingGame");

// A line of a player; an empty game ID leaves the line without one.
ManagedObjectPtr insertLine(const QString& entity, const QString& playerID, const QString& gameID) {
    auto row = managedContext->insertNewObject(entity);
    row->setValue(QStringLiteral("id"), newRecordID());
    row->setValue(QStringLiteral("player_id"), playerID);
    // With an empty gameID the game_id column is left unset rather than set to an empty string.
    if (!gameID.isEmpty())
        row->setValue(QStringLiteral("game_id"), gameID);
    return row;
}

// Ruth hit in games 1 and 2 and pitched in games 2 and 3; Gehrig hit in game 1 and 4; all saved.
class PlayerGamesDataAccess : public StoreFixture {
protected:
    void SetUp() override {
        StoreFixture::SetUp();
        insertLine(kHitting, "RUTH", "G1");
        insertLine(kHitting, "RUTH", "G2");
        insertLine(kPitching, "RUTH", "G2");
        insertLine(kPitching, "RUTH", "G3");
        insertLine(kHitting, "GEHRIG", "G1");
        insertLine(kPitching, "GEHRIG", "G4");
        db.SaveMyDatabase();
    }
};

TEST_F(PlayerGamesDataAccess, GivesEachGameOfThePlayersHittingAndPitchingLinesOnce) {
    // G2 appears in both a hitting and a pitching line for RUTH but is listed once.
    EXPECT_EQ(db.RetrievePlayerGameIDsCD("RUTH"), (QSet<QString>{"G1", "G2", "G3"}));
    EXPECT_EQ(db.RetrievePlayerGameIDsCD("GEHRIG"), (QSet<QString>{"G1", "G4"}));
    EXPECT_TRUE(db.RetrievePlayerGameIDsCD("no such player").isEmpty());
    EXPECT_TRUE(db.RetrievePlayerGameIDsCD(QString()).isEmpty());
}

// The player's lines are about to be deleted: what counts is the context, saved or not.
TEST_F(PlayerGamesDataAccess, SeesUnsavedLinesAndNotLinesAlreadyDeleted) {
    // Neither this insert nor the deletes below are saved.
    insertLine(kPitching, "RUTH", "G5");
    const auto game1Lines = managedContext->fetch(
        FetchRequest(kHitting).where(keyEquals(QStringLiteral("game_id"), QStringLiteral("G1"))));
    for (const ManagedObjectPtr& line : game1Lines)
        managedContext->deleteObject(line);

    // G1 drops out because RUTH's only G1 line is a hitting line deleted in the context, and the
    // unsaved G5 line is counted.
    EXPECT_EQ(db.RetrievePlayerGameIDsCD("RUTH"), (QSet<QString>{"G2", "G3", "G5"}));
}

TEST_F(PlayerGamesDataAccess, SkipsALineWithoutAGame) {
    insertLine(kHitting, "FOXX", QString());
    insertLine(kPitching, "FOXX", "G6");
    EXPECT_EQ(db.RetrievePlayerGameIDsCD("FOXX"), QSet<QString>{"G6"});
}

TEST_F(PlayerGamesDataAccess, AFailedFetchSaysSoAndGoesOnWithThePitchingLines) {
    // The hitting fetch fails first, so only the pitching games G2 and G3 come back.
    managedContext->failNextFetches(1);
    CaptureStdout();
    const QSet<QString> games = db.RetrievePlayerGameIDsCD("RUTH");
    EXPECT_THAT(GetCapturedStdout(), StartsWith("RetrievePlayerGameIDsCD(player_id:)  Could not fetch "));
    EXPECT_EQ(games, (QSet<QString>{"G2", "G3"}));
}

} // namespace
