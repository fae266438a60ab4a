/*
 * Tests player storage through db and its paired lists: each record list (loadedPlayers,
 * validationPlayers) is kept alongside a row list (playersCD, validationPlayersCD). Covered are
 * retrieval by mode, labelling players with team abbreviation and league, per-season lists and
 * counts, saving, writing back by position, fetching inactive players, deleting, and copying to a
 * new team. PlayersDataAccess saves teams, players and their hitting and pitching lines before
 * each test. Failures are forced with failNextFetches, and the tests check the single console line
 * and that no change is left pending.
 */
#include "PlayerRows.h"
#include "StoreFixture.h"
#include "Support/QStringPrinter.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <functional>

using testing::StartsWith;
using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

namespace {

const QString k1927 = QStringLiteral("S-1927");
const QString k1961 = QStringLiteral("S-1961");
const QString kYankees = QStringLiteral("NYY-1927");
const QString kPirates = QStringLiteral("PIT-1927");
const QString kGiants = QStringLiteral("SFG-1961");

// Field order matters because insertPlayerRow callers fill this struct by position.
struct PlayerRowValues {
    QString lastName;
    QString teamID;
    QString seasonID;
    qint64 pitcher;
    qint64 active;
};

// The id is the upper-cased last name (RUTH, GEHRIG) and the first name is "First " plus the last
// name. That lets tests address rows by id and check first names.
ManagedObjectPtr insertPlayerRow(const PlayerRowValues& values) {
    auto row = managedContext->insertNewObject(QStringLiteral("Player"));
    row->setValue(QStringLiteral("first_name"), QStringLiteral("First ") + values.lastName);
    row->setValue(QStringLiteral("last_name"), values.lastName);
    row->setValue(QStringLiteral("pitcher"), values.pitcher);
    row->setValue(QStringLiteral("active"), values.active);
    row->setValue(QStringLiteral("team_id"), values.teamID);
    row->setValue(QStringLiteral("season_id"), values.seasonID);
    row->setValue(QStringLiteral("id"), values.lastName.toUpper());
    return row;
}

void insertTeamRow(const QString& id, const QString& abbr, const QString& league, const QString& seasonID) {
    auto row = managedContext->insertNewObject(QStringLiteral("Team"));
    // Every descriptive text column gets the abbreviation. League is stored lower-case so the
    // labelling test can see case being changed.
    for (const char* key : {"city", "name", "division", "stadium"})
        row->setValue(QString::fromLatin1(key), abbr);
    row->setValue(QStringLiteral("abbr"), abbr);
    row->setValue(QStringLiteral("league"), league);
    row->setValue(QStringLiteral("id"), id);
    row->setValue(QStringLiteral("season_id"), seasonID);
}

// A hitting or pitching line of a player for a team against an opponent.
void insertLineRow(const QString& entity, const QString& playerID, const QString& teamID,
                   const QString& opponentID, const QString& seasonID) {
    auto row = managedContext->insertNewObject(entity);
    // Every integer column is set to 1 and every float column to 1.0 before the keys are written,
    // so each numeric attribute has a value whatever columns the entity has.
    for (const AttributeDescription& attribute : row->entity().attributes()) {
        if (attribute.type == AttributeType::Integer64)
            row->setValue(attribute.name, qint64(1));
        else if (attribute.type == AttributeType::Float)
            row->setValue(attribute.name, 1.0f);
    }
    row->setValue(QStringLiteral("date"), QDateTime(QDate(1927, 5, 1), QTime(0, 0)));
    row->setValue(QStringLiteral("player_id"), playerID);
    row->setValue(QStringLiteral("team_id"), teamID);
    row->setValue(QStringLiteral("opponent_id"), opponentID);
    row->setValue(QStringLiteral("season_id"), seasonID);
    // Each line gets its own new game and row id, so no two lines share a game.
    row->setValue(QStringLiteral("game_id"), newRecordID());
    row->setValue(QStringLiteral("id"), newRecordID());
}

QStringList lastNamesOf(const std::vector<PlayerPtr>& players) {
    QStringList names;
    for (const PlayerPtr& player : players)
        names << player->lastName;
    return names;
}

QStringList valuesOf(const std::vector<ManagedObjectPtr>& rows, const QString& key) {
    QStringList values;
    for (const ManagedObjectPtr& row : rows)
        values << row->stringValue(key);
    return values;
}

} // namespace

// Two teams of 1927 with five players (two inactive pitchers) and their lines, a team of 1961 with
// one player and one line; all saved to the file, no list filled.
class PlayersDataAccess : public StoreFixture {
protected:
    void SetUp() override {
        StoreFixture::SetUp();
        insertTeamRow(kYankees, QStringLiteral("NYY"), QStringLiteral("al"), k1927);
        insertTeamRow(kPirates, QStringLiteral("Pit"), QStringLiteral("nl"), k1927);
        insertTeamRow(kGiants, QStringLiteral("SFG"), QStringLiteral("nl"), k1961);
        insertPlayerRow({"Ruth", kYankees, k1927, 0, 1});
        insertPlayerRow({"Pennock", kYankees, k1927, 1, 0});
        insertPlayerRow({"Gehrig", kYankees, k1927, 0, 1});
        insertPlayerRow({"Waner", kPirates, k1927, 0, 1});
        insertPlayerRow({"Meadows", kPirates, k1927, 1, 0});
        insertPlayerRow({"Mays", kGiants, k1961, 0, 1});
        // Two hitting lines for RUTH, which is why RUTH appears twice in kEveryHitter.
        for (int game = 0; game < 2; ++game)
            insertLineRow(kHitting, "RUTH", kYankees, kPirates, k1927);
        insertLineRow(kHitting, "GEHRIG", kYankees, kPirates, k1927);
        insertLineRow(kHitting, "WANER", kPirates, kYankees, k1927);
        insertLineRow(kHitting, "MAYS", kGiants, QStringLiteral("LAD-1961"), k1961);
        insertLineRow(kPitching, "RUTH", kYankees, kPirates, k1927);
        insertLineRow(kPitching, "PENNOCK", kYankees, kPirates, k1927);
        insertLineRow(kPitching, "MEADOWS", kPirates, kYankees, k1927);
        db.SaveMyDatabase();
        // Team and Season modes read these current IDs.
        currentSeasonID = k1927;
        currentTeamID = kYankees;
    }

    // Sorting makes comparisons independent of storage order. Duplicates are kept.
    QStringList storedValues(const QString& entity, const QString& key) const {
        auto values = valuesOf(rowsInFile(entity), key);
        values.sort();
        return values;
    }

    // Returns "(missing)" when the file has no row for the ID or more than one.
    QString storedFirstName(const QString& playerID) const {
        const auto rows = rowsInFile(QStringLiteral("Player"), QStringLiteral("id"), playerID);
        return rows.size() == 1 ? rows[0]->stringValue(QStringLiteral("first_name"))
                                : QStringLiteral("(missing)");
    }

    // Static inline members are defined in the class itself, so SetUp and the tests can use them
    // without an out-of-class definition.
    static inline const QString kHitting = QStringLiteral("HittingGame");
    static inline const QString kPitching = QStringLiteral("PitchingGame");
};

struct PlayerRetrievalCase {
    const char* mode;
    QStringList lastNames;
    const char* consoleLine;
};

void PrintTo(const PlayerRetrievalCase& c, std::ostream* out) {
    *out << c.mode;
}

class PlayerRetrievalModes : public PlayersDataAccess,
                             public testing::WithParamInterface<std::tuple<PlayerRetrievalCase, bool>> {};

// Each mode fills the pair the validation flag chooses and leaves the other pair as it was.
TEST_P(PlayerRetrievalModes, LoadsTheModesPlayersByLastNameIntoTheChosenPair) {
    const auto& [mode, validation] = GetParam();
    const auto untouched = std::make_shared<Player>();
    // A null row pointer is enough, because the test only compares the list.
    const ManagedObjectPtr untouchedRow; // stands for rows of an earlier retrieval
    (validation ? loadedPlayers : validationPlayers) = {untouched};
    (validation ? playersCD : validationPlayersCD) = {untouchedRow};

    CaptureStdout();
    db.RetrievePlayersCD(QString::fromUtf8(mode.mode), validation);
    // The exact match requires silence for each known mode.
    EXPECT_EQ(GetCapturedStdout(), mode.consoleLine);

    const auto& players = validation ? validationPlayers : loadedPlayers;
    const auto& rows = validation ? validationPlayersCD : playersCD;
    EXPECT_EQ(lastNamesOf(players), mode.lastNames);
    // Records and rows must pair up by position, each record pointing at the row beside it.
    ASSERT_EQ(rows.size(), players.size());
    for (std::size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ(players[i]->row, rows[i]);
    EXPECT_EQ(validation ? loadedPlayers : validationPlayers, std::vector<PlayerPtr>{untouched});
    EXPECT_EQ(validation ? playersCD : validationPlayersCD, RowList{untouchedRow});
}

// Every player, sorted by last name.
const QStringList kAllPlayers = {"Gehrig", "Mays", "Meadows", "Pennock", "Ruth", "Waner"};

// Team yields the three kYankees players and Season the five of k1927. The unrecognised "Decision"
// and lower-case "team" fall back to all six players and print one line. Each case runs for both
// pairs.
INSTANTIATE_TEST_SUITE_P(
    Modes, PlayerRetrievalModes,
    testing::Combine(testing::Values(PlayerRetrievalCase{"Team", {"Gehrig", "Pennock", "Ruth"}, ""},
                                     PlayerRetrievalCase{
                                         "Season", {"Gehrig", "Meadows", "Pennock", "Ruth", "Waner"}, ""},
                                     PlayerRetrievalCase{"All", kAllPlayers, ""},
                                     PlayerRetrievalCase{"Decision", kAllPlayers,
                                                         "RetrivePlayersCD: Case  Decision  not found\n"},
                                     PlayerRetrievalCase{"team", kAllPlayers,
                                                         "RetrivePlayersCD: Case  team  not found\n"}),
                     testing::Bool()));

TEST_F(PlayersDataAccess, RetrievedPlayerCarriesEveryStoredKey) {
    db.RetrievePlayersCD(QStringLiteral("Team"), false);
    ASSERT_EQ(loadedPlayers.size(), 3u);
    // Team mode sorts by last name to Gehrig, Pennock, Ruth, so position 1 is Pennock.
    const Player& pennock = *loadedPlayers[1];
    EXPECT_EQ(pennock.firstName, "First Pennock");
    EXPECT_EQ(pennock.lastName, "Pennock");
    EXPECT_EQ(pennock.pitcher, 1);
    EXPECT_EQ(pennock.active, 0);
    EXPECT_EQ(pennock.ID, "PENNOCK");
    EXPECT_EQ(pennock.teamID, kYankees);
    EXPECT_EQ(pennock.seasonID, k1927);
}

TEST_F(PlayersDataAccess, PlayersAreLabelledFromTheTeamsLoadedAtRetrieval) {
    // Loads only k1961's teams, so no k1927 player finds its team and all get "XXX" and "XX".
    currentSeasonID = k1961;
    db.RetrieveTeamsCD(QStringLiteral("Season")); // another season's teams
    currentSeasonID = k1927;
    db.RetrievePlayersCD(QStringLiteral("Season"), false);
    for (const PlayerPtr& player : loadedPlayers) {
        EXPECT_EQ(player->teamAbbr, "XXX");
        EXPECT_EQ(player->league, "XX");
    }

    db.RetrieveTeamsCD(QStringLiteral("Season"));
    // The copy shares the ID of loadedTeams[0] but is appended after it. Because the first team
    // with a matching ID wins, its "DUP" is never used.
    auto impostor = std::make_shared<Team>(*loadedTeams[0]); // a later team with the same ID is ignored
    impostor->abbr = QStringLiteral("DUP");
    loadedTeams.push_back(impostor);
    db.RetrievePlayersCD(QStringLiteral("Season"), false);
    ASSERT_EQ(lastNamesOf(loadedPlayers), (QStringList{"Gehrig", "Meadows", "Pennock", "Ruth", "Waner"}));
    EXPECT_EQ(loadedPlayers[0]->teamAbbr, "NYY");
    // The league stored as "al" is labelled "AL".
    EXPECT_EQ(loadedPlayers[0]->league, "AL");
    EXPECT_EQ(loadedPlayers[1]->teamAbbr, "Pit"); // taken without change of case
    EXPECT_EQ(loadedPlayers[1]->league, "NL");
}

// Clearing the team makes Team mode match only players whose team_id is empty.
TEST_F(PlayersDataAccess, TeamModeWithoutChosenTeamLoadsOnlyPlayersWithEmptyTeamID) {
    insertPlayerRow({"Nobody", QStringLiteral(""), k1927, 0, 1});
    currentTeamID.clear();
    db.RetrievePlayersCD(QStringLiteral("Team"), false);
    EXPECT_EQ(lastNamesOf(loadedPlayers), QStringList{"Nobody"});
}

TEST_F(PlayersDataAccess, FailedRetrievalEmptiesOnlyTheChosenPair) {
    db.RetrievePlayersCD(QStringLiteral("Season"), false);
    db.RetrievePlayersCD(QStringLiteral("Season"), true);
    const auto loaded = loadedPlayers;
    managedContext->failNextFetches(1);
    CaptureStdout();
    // Only the validation retrieval fails, so only the validation pair is emptied.
    db.RetrievePlayersCD(QStringLiteral("Season"), true);
    EXPECT_THAT(GetCapturedStdout(),
                StartsWith("RetrievePlayersCD(retrievalType:validation:)  Could not fetch "));
    EXPECT_TRUE(validationPlayers.empty());
    EXPECT_TRUE(validationPlayersCD.empty());
    EXPECT_EQ(loadedPlayers, loaded);
    // The loaded rows of the earlier Season retrieval, five of them, are kept.
    EXPECT_EQ(playersCD.size(), 5u);
}

TEST_F(PlayersDataAccess, PerSeasonListAndCountLeaveTheAppListsAlone) {
    // Loading every team first lets the per-season list find each player's team.
    db.RetrieveTeamsCD(QStringLiteral("All"));
    CaptureStdout();
    const auto players = db.RetrievePlayersCoreData(k1927);
    EXPECT_EQ(db.PlayersInSeason(k1927), 5);
    EXPECT_EQ(db.PlayersInSeason(k1961), 1);
    EXPECT_EQ(db.PlayersInSeason(QStringLiteral("no such season")), 0);
    // Neither the list nor the counts print anything.
    EXPECT_EQ(GetCapturedStdout(), "");
    EXPECT_EQ(lastNamesOf(players), (QStringList{"Gehrig", "Meadows", "Pennock", "Ruth", "Waner"}));
    EXPECT_EQ(players[1]->teamAbbr, "Pit");
    EXPECT_EQ(players[1]->league, "NL");
    // Each returned record carries its row.
    EXPECT_EQ(players[1]->row->stringValue(QStringLiteral("id")), "MEADOWS");
    EXPECT_TRUE(loadedPlayers.empty());
    EXPECT_TRUE(playersCD.empty());
}

struct PlayerFetchFailureCase {
    const char* operation;
    // run drives one operation after a forced fetch failure. consoleStart is the start of its
    // expected message.
    std::function<void(myCoreData&)> run;
    const char* consoleStart;
};

void PrintTo(const PlayerFetchFailureCase& c, std::ostream* out) {
    *out << c.operation;
}

class PlayerFetchFailures : public PlayersDataAccess,
                            public testing::WithParamInterface<PlayerFetchFailureCase> {};

TEST_P(PlayerFetchFailures, PrintTheOperationsLineAndChangeNothing) {
    managedContext->failNextFetches(1);
    CaptureStdout();
    GetParam().run(db);
    const std::string output = GetCapturedStdout();
    EXPECT_THAT(output, StartsWith(GetParam().consoleStart));
    EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), 1);
    // A failed fetch leaves no pending inserts or deletions.
    EXPECT_FALSE(managedContext->hasChanges());
}

INSTANTIATE_TEST_SUITE_P(
    Operations, PlayerFetchFailures,
    testing::Values(PlayerFetchFailureCase{"PlayersInSeason",
                                           [](myCoreData& db) { EXPECT_EQ(db.PlayersInSeason(k1927), 0); },
                                           "PlayersInSeason(season_id:)  Could not fetch "},
                    PlayerFetchFailureCase{
                        "RetrievePlayersCoreData",
                        [](myCoreData& db) { EXPECT_TRUE(db.RetrievePlayersCoreData(k1927).empty()); },
                        "RetrievePlayersCoreData(season_id:)  Could not fetch "},
                    PlayerFetchFailureCase{"DeletePlayerCD",
                                           [](myCoreData& db) { db.DeletePlayerCD(QStringLiteral("RUTH")); },
                                           "DeletePlayerCD(_:)  Could not remove Player "},
                    PlayerFetchFailureCase{"CopyPlayerCD",
                                           [](myCoreData& db) {
                                               // Only oldTeamID is set, which is enough to reach
                                               // the fetch that fails.
                                               auto mapping = std::make_shared<CopyPlayers>();
                                               mapping->oldTeamID = kYankees;
                                               db.CopyPlayerCD(mapping);
                                           },
                                           "CopyPlayerCD(teamInfo:)  Could not fetch "}),
    [](const auto& info) { return std::string(info.param.operation); });

TEST_F(PlayersDataAccess, SaveAppendsTheRowOnlyAndStoresAllKeysAtTheNextSave) {
    auto combs = std::make_shared<Player>();
    combs->firstName = QStringLiteral("Earle");
    combs->lastName = QStringLiteral("Combs");
    combs->pitcher = 1;
    combs->active = 0;
    combs->teamID = kYankees;
    combs->seasonID = k1927;
    combs->ID = newRecordID();
    loadedPlayers.push_back(combs); // the pages append the record first
    // Appends the new row to playersCD and sets the record's row, but adds nothing to
    // loadedPlayers.
    db.SavePlayerCD(combs);
    ASSERT_EQ(playersCD.size(), 1u);
    EXPECT_EQ(combs->row, playersCD[0]);
    EXPECT_EQ(loadedPlayers.size(), 1u);
    EXPECT_TRUE(rowsInFile(QStringLiteral("Player"), QStringLiteral("id"), combs->ID).empty());

    db.SaveMyDatabase();
    const auto stored = rowsInFile(QStringLiteral("Player"), QStringLiteral("id"), combs->ID);
    ASSERT_EQ(stored.size(), 1u);
    // An empty team list is enough here, since only stored keys are compared.
    const PlayerPtr reread = playerFromRow(stored[0], {});
    EXPECT_EQ(reread->firstName, "Earle");
    EXPECT_EQ(reread->lastName, "Combs");
    EXPECT_EQ(reread->pitcher, 1);
    EXPECT_EQ(reread->active, 0);
    EXPECT_EQ(reread->teamID, kYankees);
    EXPECT_EQ(reread->seasonID, k1927);
}

TEST_F(PlayersDataAccess, UpdateWritesThePlayerIntoItsOwnRow) {
    db.RetrievePlayersCD(QStringLiteral("Team"), false);
    // Reversing the rows leaves position 0 holding RUTH's row while loadedPlayers[0] is still
    // GEHRIG.
    std::reverse(playersCD.begin(), playersCD.end()); // a position no longer pairs record and row
    loadedPlayers[0]->firstName = QStringLiteral("Lou");
    db.updatePlayerCD(0);
    db.SaveMyDatabase();
    EXPECT_EQ(storedFirstName("GEHRIG"), "Lou");
    EXPECT_EQ(storedFirstName("RUTH"), "First Ruth");
}

TEST_F(PlayersDataAccess, UpdateAtInvalidPositionWritesNothing) {
    db.RetrievePlayersCD(QStringLiteral("Team"), false);
    // Team mode loaded three players, so 3 and 50 are past the end, and -1 is before the start.
    for (qsizetype position : {qsizetype(-1), qsizetype(3), qsizetype(50)})
        db.updatePlayerCD(position);
    EXPECT_FALSE(managedContext->hasChanges());
}

// The launch upgrade fills playersCD with the inactive players' rows while loadedPlayers keeps other
// records: an update by position must still reach only the edited player's own row.
TEST_F(PlayersDataAccess, UpdateAfterFetchingInactivePlayersNeverWritesAnotherPlayersRow) {
    db.RetrievePlayersCD(QStringLiteral("Season"), false);
    // Swaps playersCD for the two inactive players' rows while loadedPlayers keeps the five season
    // records.
    ASSERT_EQ(RetrieveNonActivePlayersCD(), 2);
    ASSERT_EQ(valuesOf(playersCD, QStringLiteral("id")), (QStringList{"PENNOCK", "MEADOWS"}));

    loadedPlayers[0]->firstName = QStringLiteral("Lou");
    // GEHRIG's record still has its own row, and the edit lands there.
    db.updatePlayerCD(0);

    auto rebuilt = std::make_shared<Player>(*loadedPlayers[3]); // Ruth edited as a fresh record, no row
    rebuilt->row = nullptr;
    rebuilt->firstName = QStringLiteral("Babe");
    loadedPlayers[1] = rebuilt; // position 1 of playersCD is Meadows's row
    // The row list's entry at position 1 is MEADOWS's row, so the rowless RUTH record writes into
    // neither that row nor RUTH's.
    db.updatePlayerCD(1);

    db.SaveMyDatabase();
    EXPECT_EQ(storedFirstName("GEHRIG"), "Lou");
    EXPECT_EQ(storedFirstName("PENNOCK"), "First Pennock");
    EXPECT_EQ(storedFirstName("MEADOWS"), "First Meadows");
    EXPECT_EQ(storedFirstName("RUTH"), "First Ruth");
}

TEST_F(PlayersDataAccess, UpdateOfRecordWithoutRowTakesAFreeRowOfTheSamePlayer) {
    db.RetrievePlayersCD(QStringLiteral("Team"), false);
    auto rebuilt = std::make_shared<Player>(*loadedPlayers[2]);
    rebuilt->row = nullptr;
    rebuilt->firstName = QStringLiteral("Babe");
    loadedPlayers[2] = rebuilt;
    // The row at position 2 is RUTH's own row, so the rowless record takes it and the update is
    // stored.
    db.updatePlayerCD(2);
    EXPECT_EQ(rebuilt->row, playersCD[2]);
    db.SaveMyDatabase();
    EXPECT_EQ(storedFirstName("RUTH"), "Babe");
}

TEST_F(PlayersDataAccess, FetchingInactivePlayersReplacesTheRowsAloneAndBuildsNoRecords) {
    db.RetrievePlayersCD(QStringLiteral("Season"), false);
    const auto loaded = loadedPlayers;
    CaptureStdout();
    EXPECT_EQ(RetrieveNonActivePlayersCD(), 2);
    EXPECT_EQ(GetCapturedStdout(), "");
    EXPECT_EQ(valuesOf(playersCD, QStringLiteral("id")), (QStringList{"PENNOCK", "MEADOWS"}));
    for (const ManagedObjectPtr& row : playersCD)
        EXPECT_EQ(row->intValue(QStringLiteral("active"), -1), 0);
    EXPECT_EQ(loadedPlayers, loaded);
    EXPECT_EQ(lastNamesOf(loadedPlayers), (QStringList{"Gehrig", "Meadows", "Pennock", "Ruth", "Waner"}));
}

TEST_F(PlayersDataAccess, FailedFetchOfInactivePlayersKeepsTheRowsAndCountsThem) {
    db.RetrievePlayersCD(QStringLiteral("Team"), false);
    const RowList rows = playersCD;
    managedContext->failNextFetches(1);
    CaptureStdout();
    // The failed fetch keeps the three Team rows, and the return value counts them.
    EXPECT_EQ(RetrieveNonActivePlayersCD(), 3);
    EXPECT_THAT(GetCapturedStdout(), StartsWith("RetrieveNonActivePlayersCD()  Could not fetch "));
    EXPECT_EQ(playersCD, rows);
}

TEST_F(PlayersDataAccess, DeletePlayerRemovesThatPlayerAndAnUnknownIDNothing) {
    db.RetrievePlayersCD(QStringLiteral("All"), false);
    CaptureStdout();
    db.DeletePlayerCD(QStringLiteral("RUTH"));
    db.DeletePlayerCD(QStringLiteral("no such player"));
    // Unknown and empty IDs delete nothing and print nothing.
    db.DeletePlayerCD(QString());
    EXPECT_EQ(GetCapturedStdout(), "");
    EXPECT_EQ(loadedPlayers.size(), 6u);
    db.SaveMyDatabase();
    EXPECT_EQ(storedValues(QStringLiteral("Player"), QStringLiteral("id")),
              (QStringList{"GEHRIG", "MAYS", "MEADOWS", "PENNOCK", "WANER"}));
    // Deleting a player keeps that player's hitting lines.
    EXPECT_EQ(rowsInFile(kHitting, QStringLiteral("player_id"), "RUTH").size(), 2u);
}

struct PlayersDeletionCase {
    const char* type;
    const char* id;
    // The remaining lists are the sorted stored values after the delete is saved.
    QStringList playersLeft;
    QStringList hittersLeft;
    QStringList pitchersLeft;
};

void PrintTo(const PlayersDeletionCase& c, std::ostream* out) {
    *out << c.type << ' ' << c.id;
}

class PlayersDeletion : public PlayersDataAccess, public testing::WithParamInterface<PlayersDeletionCase> {};

TEST_P(PlayersDeletion, RemovesThePlayersAndLinesOfTheSeasonOrTeam) {
    db.RetrievePlayersCD(QStringLiteral("All"), false);
    CaptureStdout();
    db.DeletePlayersCD(QString::fromUtf8(GetParam().id), QString::fromUtf8(GetParam().type));
    EXPECT_EQ(GetCapturedStdout(), "");
    // Deleting by season or team leaves both player lists untouched.
    EXPECT_EQ(loadedPlayers.size(), 6u);
    EXPECT_EQ(playersCD.size(), 6u);
    db.SaveMyDatabase();
    EXPECT_EQ(storedValues(QStringLiteral("Player"), QStringLiteral("id")), GetParam().playersLeft);
    EXPECT_EQ(storedValues(kHitting, QStringLiteral("player_id")), GetParam().hittersLeft);
    EXPECT_EQ(storedValues(kPitching, QStringLiteral("player_id")), GetParam().pitchersLeft);
}

const QStringList kEveryPlayer = {"GEHRIG", "MAYS", "MEADOWS", "PENNOCK", "RUTH", "WANER"};
const QStringList kEveryHitter = {"GEHRIG", "MAYS", "RUTH", "RUTH", "WANER"};
const QStringList kEveryPitcher = {"MEADOWS", "PENNOCK", "RUTH"};

// Season removes that season's players and lines. Team removes the team's players and the lines
// whose team_id is the team. An unknown ID or the type "Other" removes nothing.
INSTANTIATE_TEST_SUITE_P(
    Types, PlayersDeletion,
    testing::Values(
        PlayersDeletionCase{"Season", "S-1927", {"MAYS"}, {"MAYS"}, {}},
        // The Pirates' lines against the deleted Yankees stay.
        PlayersDeletionCase{"Team", "NYY-1927", {"MAYS", "MEADOWS", "WANER"}, {"MAYS", "WANER"}, {"MEADOWS"}},
        PlayersDeletionCase{"Season", "no such season", kEveryPlayer, kEveryHitter, kEveryPitcher},
        PlayersDeletionCase{"Other", "S-1927", kEveryPlayer, kEveryHitter, kEveryPitcher}));

TEST_F(PlayersDataAccess, DeletePlayersGoesOnWithTheLinesAfterAFailedPlayerFetch) {
    // The player fetch fails, so the players stay, but the team's hitting and pitching lines are
    // still deleted.
    managedContext->failNextFetches(1);
    CaptureStdout();
    db.DeletePlayersCD(kYankees, QStringLiteral("Team"));
    EXPECT_THAT(GetCapturedStdout(), StartsWith("DeletePlayersCD(_:_:)  Could not remove Player "));
    db.SaveMyDatabase();
    EXPECT_EQ(storedValues(QStringLiteral("Player"), QStringLiteral("id")), kEveryPlayer);
    EXPECT_EQ(storedValues(kHitting, QStringLiteral("player_id")), (QStringList{"MAYS", "WANER"}));
    EXPECT_EQ(storedValues(kPitching, QStringLiteral("player_id")), QStringList{"MEADOWS"});
}

TEST_F(PlayersDataAccess, RemovingGameDataDeletesOnlyThatPlayersLinesAndPrintsNothing) {
    db.RetrievePlayersCD(QStringLiteral("All"), false);
    CaptureStdout();
    // Removes only RUTH's hitting and pitching lines, keeping the player row. An unknown player
    // removes nothing.
    RemovePlayerGameData(QStringLiteral("RUTH"));
    RemovePlayerGameData(QStringLiteral("no such player"));
    EXPECT_EQ(GetCapturedStdout(), "");
    db.SaveMyDatabase();
    EXPECT_EQ(storedValues(QStringLiteral("Player"), QStringLiteral("id")), kEveryPlayer);
    EXPECT_EQ(storedValues(kHitting, QStringLiteral("player_id")), (QStringList{"GEHRIG", "MAYS", "WANER"}));
    EXPECT_EQ(storedValues(kPitching, QStringLiteral("player_id")), (QStringList{"MEADOWS", "PENNOCK"}));
}

TEST_F(PlayersDataAccess, RemovingGameDataGoesOnWithPitchingAfterAFailedHittingFetch) {
    // The hitting fetch fails first, so RUTH's hitting lines stay but the pitching line is still
    // removed.
    managedContext->failNextFetches(1);
    CaptureStdout();
    RemovePlayerGameData(QStringLiteral("RUTH"));
    EXPECT_THAT(GetCapturedStdout(),
                StartsWith("RemovePlayerGameData(_:)  Could not remove HittingGame Record "));
    db.SaveMyDatabase();
    EXPECT_EQ(storedValues(kHitting, QStringLiteral("player_id")), kEveryHitter);
    EXPECT_EQ(storedValues(kPitching, QStringLiteral("player_id")), (QStringList{"MEADOWS", "PENNOCK"}));
}

TEST_F(PlayersDataAccess, CopyGivesEveryPlayerOfTheOldTeamANewIDInTheNewTeamAndSeason) {
    auto mapping = std::make_shared<CopyPlayers>();
    mapping->oldSeasonID = k1927;
    mapping->newSeasonID = QStringLiteral("S-1928");
    mapping->oldTeamID = kYankees;
    mapping->newTeamID = QStringLiteral("NYY-1928");
    db.CopyPlayerCD(mapping);
    // Copying touches neither player list.
    EXPECT_TRUE(playersCD.empty());
    EXPECT_TRUE(loadedPlayers.empty());
    db.SaveMyDatabase();

    const auto copies = rowsInFile(QStringLiteral("Player"), QStringLiteral("team_id"), "NYY-1928");
    // The copies come back in stored order, not sorted by last name.
    EXPECT_EQ(valuesOf(copies, QStringLiteral("last_name")), (QStringList{"Ruth", "Pennock", "Gehrig"}));
    for (const ManagedObjectPtr& copy : copies) {
        EXPECT_EQ(copy->stringValue(QStringLiteral("season_id")), "S-1928");
        // Each copy gets a new 36-character ID, unlike the upper-case last-name IDs of the
        // originals.
        EXPECT_EQ(copy->stringValue(QStringLiteral("id")).size(), 36);
    }
    EXPECT_EQ(copies[1]->stringValue(QStringLiteral("first_name")), "First Pennock");
    EXPECT_EQ(copies[1]->intValue(QStringLiteral("pitcher")), 1);
    EXPECT_EQ(copies[1]->intValue(QStringLiteral("active")), 0);
    // The three original kYankees players remain.
    EXPECT_EQ(rowsInFile(QStringLiteral("Player"), QStringLiteral("team_id"), kYankees).size(), 3u);
}

TEST_F(PlayersDataAccess, CopyOfTeamWithoutPlayersInsertsNothing) {
    auto mapping = std::make_shared<CopyPlayers>();
    mapping->oldTeamID = QStringLiteral("no such team");
    mapping->newTeamID = QStringLiteral("NEW");
    db.CopyPlayerCD(mapping);
    // With no players on the old team, the copy inserts nothing and leaves no changes.
    EXPECT_FALSE(managedContext->hasChanges());
}
