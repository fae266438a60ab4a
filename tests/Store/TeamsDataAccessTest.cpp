/*
 * Tests team data access on the store: loading teams by mode into the paired lists loadedTeams
 * (records) and teamsCD (rows), per-season retrieval and counts, saving and updating one team
 * through its row, deleting teams, and copying a season's teams with or without their players. The
 * fixture inserts four team rows and saves them. Each test then calls db and checks the two lists,
 * the captured stdout and the rows read back from the file. Changes made through db reach the file
 * only at SaveMyDatabase, and several tests rely on this to tell pending state from stored state.
 */
#include "StoreFixture.h"
#include "Support/QStringPrinter.h"
#include "TeamRows.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <functional>

using testing::HasSubstr;
using testing::StartsWith;
using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

namespace {

// Season IDs the fixture's team rows are filed under; kSeason1927 becomes the chosen season in
// SetUp.
const QString kSeason1927 = QStringLiteral("S-1927");
const QString kSeason1961 = QStringLiteral("S-1961");

struct TeamRowValues {
    QString city;
    QString name;
    QString abbr;
    QString seasonID;
    QString stadium; // null: the row holds no stadium
};

// Inserts a Team row into the shared context without saving it. League and division are fixed to
// "al" and "east". The id joins abbr and season, so Boston in kSeason1927 gets "BOS-S-1927", and
// tests later look rows up by that id.
ManagedObjectPtr insertTeamRow(const TeamRowValues& values) {
    auto row = managedContext->insertNewObject(QStringLiteral("Team"));
    row->setValue(QStringLiteral("city"), values.city);
    row->setValue(QStringLiteral("name"), values.name);
    row->setValue(QStringLiteral("abbr"), values.abbr);
    row->setValue(QStringLiteral("league"), QStringLiteral("al"));
    row->setValue(QStringLiteral("division"), QStringLiteral("east"));
    // A null stadium leaves the key unset rather than storing empty text, which is the case the
    // stadium tests look at.
    if (!values.stadium.isNull())
        row->setValue(QStringLiteral("stadium"), values.stadium);
    row->setValue(QStringLiteral("id"), values.abbr + QStringLiteral("-") + values.seasonID);
    row->setValue(QStringLiteral("season_id"), values.seasonID);
    return row;
}

// Inserts an unsaved Player row on the given team, always in kSeason1927, with a fresh ID. pitcher
// and active are stored as integers so the copy tests can read them back with intValue.
ManagedObjectPtr insertPlayerRow(const QString& lastName, const QString& teamID, qint64 pitcher,
                                 qint64 active) {
    auto row = managedContext->insertNewObject(QStringLiteral("Player"));
    row->setValue(QStringLiteral("first_name"), QStringLiteral("First ") + lastName);
    row->setValue(QStringLiteral("last_name"), lastName);
    row->setValue(QStringLiteral("pitcher"), pitcher);
    row->setValue(QStringLiteral("active"), active);
    row->setValue(QStringLiteral("team_id"), teamID);
    row->setValue(QStringLiteral("season_id"), kSeason1927);
    row->setValue(QStringLiteral("id"), newRecordID());
    return row;
}

// Keeps the list order, so comparisons against it check both the order and the content.
QStringList citiesOf(const std::vector<TeamPtr>& teams) {
    QStringList cities;
    for (const TeamPtr& team : teams)
        cities << team->city;
    return cities;
}

QStringList valuesOf(const std::vector<ManagedObjectPtr>& rows, const QString& key) {
    QStringList values;
    for (const ManagedObjectPtr& row : rows)
        values << row->stringValue(key);
    return values;
}

} // namespace

// Three teams in 1927 (one without a stadium) and one in 1961, saved to the file; no list filled.
class TeamsDataAccess : public StoreFixture {
protected:
    // Inserts four teams (three in 1927, Chicago's without a stadium, and Atlanta in 1961) and
    // saves them. It sets currentSeasonID last, and "Season" mode retrieval filters on that value.
    void SetUp() override {
        StoreFixture::SetUp();
        insertTeamRow({"New York", "Yankees", "NYY", kSeason1927, "Yankee Stadium"});
        insertTeamRow({"Boston", "Red Sox", "BOS", kSeason1927, "Fenway Park"});
        insertTeamRow({"Chicago", "Cubs", "CHC", kSeason1927, QString()});
        insertTeamRow({"Atlanta", "Braves", "ATL", kSeason1961, "County Stadium"});
        db.SaveMyDatabase();
        currentSeasonID = kSeason1927;
    }

    // Builds a record in memory only, with no row. Its abbr is the first three letters of the city
    // in upper case ("Denver" gives "DEN"), and its name is the city followed by " Nine". Nothing
    // reaches the store until a db call takes the record.
    static TeamPtr makeTeam(const QString& city, const QString& seasonID) {
        auto team = std::make_shared<Team>();
        team->city = city;
        team->name = city + QStringLiteral(" Nine");
        team->abbr = city.left(3).toUpper();
        team->league = QStringLiteral("nl");
        team->division = QStringLiteral("west");
        team->stadium = QStringLiteral("Park");
        team->ID = newRecordID();
        team->seasonID = seasonID;
        return team;
    }
};

// One retrieval mode with the cities expected in loadedTeams and the exact text expected on stdout
// (empty when the mode is known).
struct TeamRetrievalCase {
    const char* mode;
    QStringList cities;
    const char* consoleLine;
};

// Names each parameterised case by its mode in gtest output.
void PrintTo(const TeamRetrievalCase& c, std::ostream* out) {
    *out << c.mode;
}

class TeamRetrievalModes : public TeamsDataAccess, public testing::WithParamInterface<TeamRetrievalCase> {};

TEST_P(TeamRetrievalModes, LoadsTheModesTeamsByCityWithEachRecordOnItsRow) {
    CaptureStdout();
    db.RetrieveTeamsCD(QString::fromUtf8(GetParam().mode));
    EXPECT_EQ(GetCapturedStdout(), GetParam().consoleLine);
    EXPECT_EQ(citiesOf(loadedTeams), GetParam().cities);
    ASSERT_EQ(teamsCD.size(), loadedTeams.size());
    // Checks the pairing rule: the record at each position points at the row at the same position
    // in teamsCD.
    for (std::size_t i = 0; i < teamsCD.size(); ++i)
        EXPECT_EQ(loadedTeams[i]->row, teamsCD[i]);
}

// Sorted by city, which is the order RetrieveTeamsCD gives; only the 1927 teams appear in "Season"
// mode.
const QStringList kSeasonCities = {"Boston", "Chicago", "New York"};
const QStringList kAllCities = {"Atlanta", "Boston", "Chicago", "New York"};

// Only the exact strings "Season" and "All" are recognised. A different case ("season"), another
// word or an empty mode falls back to loading every team and prints a not-found line, with two
// spaces on each side of the mode.
INSTANTIATE_TEST_SUITE_P(
    Modes, TeamRetrievalModes,
    testing::Values(TeamRetrievalCase{"Season", kSeasonCities, ""}, TeamRetrievalCase{"All", kAllCities, ""},
                    TeamRetrievalCase{"Team", kAllCities, "RetriveTeamsCD: Case  Team  not found\n"},
                    TeamRetrievalCase{"season", kAllCities, "RetriveTeamsCD: Case  season  not found\n"},
                    TeamRetrievalCase{"", kAllCities, "RetriveTeamsCD: Case    not found\n"}));

// Boston comes first because loading sorts by city. Chicago's row has no stadium key, so its
// record's stadium is a null QString.
TEST_F(TeamsDataAccess, RetrievedTeamCarriesEveryStoredKeyAndEmptyStadiumWhenAbsent) {
    db.RetrieveTeamsCD(QStringLiteral("Season"));
    ASSERT_EQ(loadedTeams.size(), 3u);
    const Team& boston = *loadedTeams[0];
    EXPECT_EQ(boston.city, "Boston");
    EXPECT_EQ(boston.name, "Red Sox");
    EXPECT_EQ(boston.abbr, "BOS");
    EXPECT_EQ(boston.league, "al");
    EXPECT_EQ(boston.division, "east");
    EXPECT_EQ(boston.stadium, "Fenway Park");
    EXPECT_EQ(boston.ID, "BOS-" + kSeason1927);
    EXPECT_EQ(boston.seasonID, kSeason1927);
    EXPECT_EQ(loadedTeams[1]->stadium, QString());
}

// With no season chosen, "Season" mode matches only rows whose season_id is the empty text. The
// four fixture teams all have a season, so only the new row loads.
TEST_F(TeamsDataAccess, SeasonModeWithoutChosenSeasonLoadsOnlyTeamsWithEmptySeasonID) {
    insertTeamRow({"Nowhere", "Drifters", "NOW", QStringLiteral(""), "Lot"});
    currentSeasonID.clear();
    db.RetrieveTeamsCD(QStringLiteral("Season"));
    EXPECT_EQ(citiesOf(loadedTeams), QStringList{"Nowhere"});
}

// A failed fetch leaves teamsCD as it was, and loadedTeams is rebuilt from those rows. The unsaved
// city edit is therefore lost, and the Boston record is a new object that still points at its old
// row.
TEST_F(TeamsDataAccess, FailedFetchKeepsRowsAndRebuildsRecordsFromThem) {
    db.RetrieveTeamsCD(QStringLiteral("Season"));
    const RowList before = teamsCD;
    const TeamPtr oldBoston = loadedTeams[0];
    oldBoston->city = QStringLiteral("Edited but not stored");
    // Makes only the next fetch fail, so the retrieval below is the call that fails.
    managedContext->failNextFetches(1);
    CaptureStdout();
    db.RetrieveTeamsCD(QStringLiteral("All"));
    EXPECT_THAT(GetCapturedStdout(), StartsWith("RetrieveTeamsCD(retrievalType:)  Could not fetch "));
    EXPECT_EQ(teamsCD, before);
    EXPECT_EQ(citiesOf(loadedTeams), kSeasonCities);
    EXPECT_NE(loadedTeams[0], oldBoston);
    EXPECT_EQ(loadedTeams[0]->row, teamsCD[0]);
}

// RetrieveTeamsCoreData and TeamsInSeason work on their own result and print nothing; loadedTeams
// and teamsCD keep what the "All" load put there. An unknown season gives 0 and an empty list, not
// an error.
TEST_F(TeamsDataAccess, PerSeasonListAndCountLeaveTheAppListsAlone) {
    db.RetrieveTeamsCD(QStringLiteral("All"));
    const std::vector<TeamPtr> loaded = loadedTeams;
    CaptureStdout();
    const auto teams = db.RetrieveTeamsCoreData(kSeason1927);
    EXPECT_EQ(db.TeamsInSeason(kSeason1927), 3);
    EXPECT_EQ(db.TeamsInSeason(kSeason1961), 1);
    EXPECT_EQ(db.TeamsInSeason(QStringLiteral("no such season")), 0);
    EXPECT_TRUE(db.RetrieveTeamsCoreData(QStringLiteral("no such season")).empty());
    EXPECT_EQ(GetCapturedStdout(), "");
    // Unsorted: the per-season retrieval returns rows in the order the fixture inserted them.
    EXPECT_EQ(citiesOf(teams), (QStringList{"New York", "Boston", "Chicago"})); // store order
    EXPECT_EQ(loadedTeams, loaded);
    EXPECT_EQ(teamsCD.size(), loaded.size());
}

// One operation run against a failing fetch, with the text its single console line must start
// with.
struct TeamFetchFailureCase {
    const char* operation;
    std::function<void(myCoreData&)> run;
    const char* consoleStart;
};

void PrintTo(const TeamFetchFailureCase& c, std::ostream* out) {
    *out << c.operation;
}

class TeamFetchFailures : public TeamsDataAccess, public testing::WithParamInterface<TeamFetchFailureCase> {};

// Each operation prints exactly one line on a failed fetch and changes nothing. After a save the
// file still holds the four teams and no players, so a failed copy inserts no players either.
TEST_P(TeamFetchFailures, PrintTheOperationsLineAndChangeNothing) {
    managedContext->failNextFetches(1);
    CaptureStdout();
    GetParam().run(db);
    const std::string output = GetCapturedStdout();
    EXPECT_THAT(output, StartsWith(GetParam().consoleStart));
    EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), 1);
    db.SaveMyDatabase();
    EXPECT_EQ(rowsInFile(QStringLiteral("Team")).size(), 4u);
    EXPECT_TRUE(rowsInFile(QStringLiteral("Player")).empty());
}

// Named by operation. A failed delete reports "Could not remove", and a failed copy with the
// players flag set to 1 reports "Could not fetch".
INSTANTIATE_TEST_SUITE_P(
    Operations, TeamFetchFailures,
    testing::Values(
        TeamFetchFailureCase{
            "RetrieveTeamsCoreData",
            [](myCoreData& db) { EXPECT_TRUE(db.RetrieveTeamsCoreData(kSeason1927).empty()); },
            "RetrieveTeamsCoreData(season_id:)  Could not fetch "},
        TeamFetchFailureCase{"TeamsInSeason",
                             [](myCoreData& db) { EXPECT_EQ(db.TeamsInSeason(kSeason1927), 0); },
                             "TeamsInSeason(season_id:)  Could not fetch "},
        TeamFetchFailureCase{"DeleteTeamsCD", [](myCoreData& db) { db.DeleteTeamsCD(kSeason1927); },
                             "Could not remove Team "},
        TeamFetchFailureCase{"DeleteTeamCD", [](myCoreData& db) { db.DeleteTeamCD("BOS-" + kSeason1927); },
                             "Could not remove "},
        TeamFetchFailureCase{"CopyTeamsCD", [](myCoreData& db) { db.CopyTeamsCD("new", kSeason1927, 1); },
                             "Could not fetch "}),
    [](const auto& info) { return std::string(info.param.operation); });

// SaveTeamCD appends only the new row to teamsCD and points the record at it; the caller appends
// the record to loadedTeams first. The row is only in the context until SaveMyDatabase, after
// which every key reads back equal to the record.
TEST_F(TeamsDataAccess, SaveAppendsTheRowOnlyAndStoresAllKeysAtTheNextSave) {
    db.RetrieveTeamsCD(QStringLiteral("Season"));
    const TeamPtr denver = makeTeam(QStringLiteral("Denver"), kSeason1927);
    loadedTeams.push_back(denver); // the Seasons page appends the record first
    db.SaveTeamCD(denver);
    ASSERT_EQ(teamsCD.size(), 4u);
    EXPECT_EQ(loadedTeams.size(), 4u);
    EXPECT_EQ(denver->row, teamsCD.back());
    EXPECT_TRUE(rowsInFile(QStringLiteral("Team"), QStringLiteral("id"), denver->ID).empty());

    db.SaveMyDatabase();
    const auto stored = rowsInFile(QStringLiteral("Team"), QStringLiteral("id"), denver->ID);
    ASSERT_EQ(stored.size(), 1u);
    const TeamPtr reread = teamFromRow(stored[0]);
    EXPECT_EQ(reread->city, denver->city);
    EXPECT_EQ(reread->name, denver->name);
    EXPECT_EQ(reread->abbr, denver->abbr);
    EXPECT_EQ(reread->league, denver->league);
    EXPECT_EQ(reread->division, denver->division);
    EXPECT_EQ(reread->stadium, denver->stadium);
    EXPECT_EQ(reread->seasonID, kSeason1927);
}

// Position 3 is the row SaveTeamCD just appended, so the update writes into that inserted row
// rather than reaching past the end of the list; the file then holds "Bears" for Denver.
TEST_F(TeamsDataAccess, UpdateAfterSaveOfLastPositionWritesTheRowJustInserted) {
    db.RetrieveTeamsCD(QStringLiteral("Season"));
    const TeamPtr denver = makeTeam(QStringLiteral("Denver"), kSeason1927);
    loadedTeams.push_back(denver);
    db.SaveTeamCD(denver);
    denver->name = QStringLiteral("Bears");
    db.UpdateTeamCD(3);
    db.SaveMyDatabase();
    EXPECT_EQ(valuesOf(rowsInFile(QStringLiteral("Team"), QStringLiteral("id"), denver->ID),
                       QStringLiteral("name")),
              QStringList{"Bears"});
}

// Chicago sits at position 1 after the city sort. Updating it writes the record's null stadium, so
// the stored row now has the stadium key and it reads back as empty text.
TEST_F(TeamsDataAccess, UpdateOfTeamWithoutStadiumStoresTheEmptyText) {
    db.RetrieveTeamsCD(QStringLiteral("Season"));
    ASSERT_EQ(loadedTeams[1]->city, "Chicago");
    db.UpdateTeamCD(1);
    db.SaveMyDatabase();
    const auto stored = rowsInFile(QStringLiteral("Team"), QStringLiteral("id"), "CHC-" + kSeason1927);
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_TRUE(stored[0]->hasValue(QStringLiteral("stadium")));
    EXPECT_EQ(stored[0]->stringValue(QStringLiteral("stadium")), QString());
}

// After the reverse, teamsCD[0] is New York's row. The update still writes Boston's name into
// Boston's own row through the record, and New York keeps "Yankees".
TEST_F(TeamsDataAccess, UpdateWritesTheRecordIntoItsOwnRowWhateverTheRowListHolds) {
    db.RetrieveTeamsCD(QStringLiteral("Season"));
    std::reverse(teamsCD.begin(), teamsCD.end()); // a position no longer pairs record and row
    loadedTeams[0]->name = QStringLiteral("Pilgrims");
    db.UpdateTeamCD(0);
    db.SaveMyDatabase();
    EXPECT_EQ(valuesOf(rowsInFile(QStringLiteral("Team"), QStringLiteral("id"), "BOS-" + kSeason1927),
                       QStringLiteral("name")),
              QStringList{"Pilgrims"});
    EXPECT_EQ(valuesOf(rowsInFile(QStringLiteral("Team"), QStringLiteral("id"), "NYY-" + kSeason1927),
                       QStringLiteral("name")),
              QStringList{"Yankees"});
}

// Three loaded teams, so -1, 3 (one past the end) and 100 are all out of range and leave the
// context with no changes.
TEST_F(TeamsDataAccess, UpdateAtInvalidPositionWritesNothing) {
    db.RetrieveTeamsCD(QStringLiteral("Season"));
    for (qsizetype position : {qsizetype(-1), qsizetype(3), qsizetype(100)})
        db.UpdateTeamCD(position);
    EXPECT_FALSE(managedContext->hasChanges());
}

// A record that was never stored may only take the row at its position when that row is nobody
// else's: not another loaded team's, and not holding another team's ID.
TEST_F(TeamsDataAccess, UpdateOfRecordWithoutRowTakesOnlyAFreeRowOfTheSameTeam) {
    // Loading sorts by city, so positions 0, 1 and 2 are Boston, Chicago and New York.
    db.RetrieveTeamsCD(QStringLiteral("Season"));

    // The copy shares New York's ID but has no row. The row at position 2 holds that ID and no
    // loaded record owns it any more, so the update writes there and the copy adopts the row.
    auto replacement = std::make_shared<Team>(*loadedTeams[2]); // same ID, edited, no row
    replacement->row = nullptr;
    replacement->name = QStringLiteral("Highlanders");
    loadedTeams[2] = replacement;
    db.UpdateTeamCD(2);
    EXPECT_EQ(teamsCD[2]->stringValue(QStringLiteral("name")), "Highlanders");
    EXPECT_EQ(replacement->row, teamsCD[2]);

    // Denver's new ID differs from the CHC row at position 1, so that row is refused. Chicago's
    // data stays and the record keeps no row.
    auto stranger = makeTeam(QStringLiteral("Denver"), kSeason1927); // another team's row at its place
    loadedTeams[1] = stranger;
    db.UpdateTeamCD(1);
    EXPECT_EQ(teamsCD[1]->stringValue(QStringLiteral("city")), "Chicago");
    EXPECT_EQ(stranger->row, nullptr);

    // The twin shares Boston's ID, and position 3 holds Boston's row again. That row still belongs
    // to loadedTeams[0], so it is refused and the name stays "Red Sox".
    auto twin = std::make_shared<Team>(*loadedTeams[0]); // its row is still owned by the original
    twin->row = nullptr;
    twin->name = QStringLiteral("Twin");
    loadedTeams.push_back(twin);
    teamsCD.push_back(teamsCD[0]);
    db.UpdateTeamCD(3);
    EXPECT_EQ(teamsCD[0]->stringValue(QStringLiteral("name")), "Red Sox");
}

// Deleting a season's teams prints nothing, leaves both app lists at four entries and only marks
// rows in the context. The file changes at the save, leaving Atlanta alone.
TEST_F(TeamsDataAccess, DeleteTeamsRemovesOnlyThatSeasonsTeamsAndLeavesTheLists) {
    db.RetrieveTeamsCD(QStringLiteral("All"));
    CaptureStdout();
    db.DeleteTeamsCD(kSeason1927);
    EXPECT_EQ(GetCapturedStdout(), "");
    EXPECT_EQ(loadedTeams.size(), 4u);
    EXPECT_EQ(teamsCD.size(), 4u);
    EXPECT_EQ(rowsInFile(QStringLiteral("Team")).size(), 4u); // not saved by the delete
    db.SaveMyDatabase();
    EXPECT_EQ(valuesOf(rowsInFile(QStringLiteral("Team")), QStringLiteral("city")), QStringList{"Atlanta"});
}

// An unknown ID and a null ID remove nothing and print nothing. Only Boston goes, and the rest
// stay in insertion order.
TEST_F(TeamsDataAccess, DeleteTeamRemovesThatTeamAndAnUnknownIDNothing) {
    CaptureStdout();
    db.DeleteTeamCD("BOS-" + kSeason1927);
    db.DeleteTeamCD(QStringLiteral("no such team"));
    db.DeleteTeamCD(QString());
    EXPECT_EQ(GetCapturedStdout(), "");
    db.SaveMyDatabase();
    EXPECT_EQ(valuesOf(rowsInFile(QStringLiteral("Team")), QStringLiteral("abbr")),
              (QStringList{"NYY", "CHC", "ATL"}));
}

// Flag 0 copies only the teams. The app lists are untouched and the copies get fresh 36-character
// IDs in the new season. The one player is not copied, and the source season keeps its three
// teams.
TEST_F(TeamsDataAccess, CopyWithoutPlayersGivesNewTeamsInTheNewSeasonOnly) {
    insertPlayerRow(QStringLiteral("Ruth"), "NYY-" + kSeason1927, 0, 1);
    db.RetrieveTeamsCD(QStringLiteral("Season"));
    const RowList rowsBefore = teamsCD;
    db.CopyTeamsCD(QStringLiteral("S-1928"), kSeason1927, 0);
    EXPECT_EQ(teamsCD, rowsBefore);
    EXPECT_EQ(loadedTeams.size(), 3u);
    db.SaveMyDatabase();

    const auto copies = db.RetrieveTeamsCoreData(QStringLiteral("S-1928"));
    ASSERT_EQ(copies.size(), 3u);
    // Copies are inserted in team name order (Cubs, Red Sox, Yankees), which gives Chicago,
    // Boston, New York by city.
    EXPECT_EQ(citiesOf(copies), (QStringList{"Chicago", "Boston", "New York"})); // inserted in name order
    for (const TeamPtr& copy : copies) {
        EXPECT_EQ(copy->ID.size(), 36);
        EXPECT_EQ(copy->seasonID, "S-1928");
        EXPECT_EQ(copy->league, "al");
        EXPECT_EQ(copy->division, "east");
    }
    EXPECT_EQ(copies[1]->name, "Red Sox");
    EXPECT_EQ(copies[1]->abbr, "BOS");
    EXPECT_EQ(copies[1]->stadium, "Fenway Park");
    const auto chicagoCopy = rowsInFile(QStringLiteral("Team"), QStringLiteral("id"), copies[0]->ID);
    ASSERT_EQ(chicagoCopy.size(), 1u);
    // Chicago had no stadium key, and its copy stores every key, so the stadium holds empty text.
    EXPECT_EQ(chicagoCopy[0]->value(QStringLiteral("stadium")),
              QVariant(QStringLiteral(""))); // all keys stored
    EXPECT_EQ(rowsInFile(QStringLiteral("Player")).size(), 1u);
    EXPECT_EQ(db.TeamsInSeason(kSeason1927), 3);
}

// With flag 1 each team's players are copied onto that team's copy. The teams are taken in name
// order and each team's players keep their own order, so both Yankees follow Boston's one player.
// pitcher and active are copied as they were, and the four originals stay in 1927.
TEST_F(TeamsDataAccess, CopyWithPlayersMovesEachTeamsPlayersToItsCopyInNameOrder) {
    insertPlayerRow(QStringLiteral("Ruth"), "NYY-" + kSeason1927, 0, 1);
    insertPlayerRow(QStringLiteral("Pennock"), "NYY-" + kSeason1927, 1, 0);
    insertPlayerRow(QStringLiteral("Ruffing"), "BOS-" + kSeason1927, 1, 1);
    insertPlayerRow(QStringLiteral("Hartnett"), "CHC-" + kSeason1927, 0, 1);
    db.CopyTeamsCD(QStringLiteral("S-1928"), kSeason1927, 1);
    db.SaveMyDatabase();

    const auto copies = db.RetrieveTeamsCoreData(QStringLiteral("S-1928"));
    ASSERT_EQ(copies.size(), 3u);
    const auto copiedPlayers = rowsInFile(QStringLiteral("Player"), QStringLiteral("season_id"), "S-1928");
    // Cubs, Red Sox, Yankees: the players follow the teams' name order, not cities or store order.
    EXPECT_EQ(valuesOf(copiedPlayers, QStringLiteral("last_name")),
              (QStringList{"Hartnett", "Ruffing", "Ruth", "Pennock"}));
    EXPECT_EQ(valuesOf(copiedPlayers, QStringLiteral("team_id")),
              (QStringList{copies[0]->ID, copies[1]->ID, copies[2]->ID, copies[2]->ID}));
    EXPECT_EQ(copiedPlayers[3]->intValue(QStringLiteral("pitcher")), 1);
    EXPECT_EQ(copiedPlayers[3]->intValue(QStringLiteral("active")), 0);
    EXPECT_EQ(rowsInFile(QStringLiteral("Player"), QStringLiteral("season_id"), kSeason1927).size(), 4u);
}

// Any flag other than 1, here 2, copies the three teams and no players.
TEST_F(TeamsDataAccess, CopyFlagOtherThanOneCopiesTeamsAlone) {
    insertPlayerRow(QStringLiteral("Ruth"), "NYY-" + kSeason1927, 0, 1);
    db.CopyTeamsCD(QStringLiteral("S-1928"), kSeason1927, 2);
    EXPECT_EQ(db.TeamsInSeason(QStringLiteral("S-1928")), 3);
    EXPECT_EQ(db.PlayersInSeason(QStringLiteral("S-1928")), 0);
}

// A season with no teams gives nothing to copy, so even with players requested the context stays
// unchanged.
TEST_F(TeamsDataAccess, CopyFromSeasonWithoutTeamsInsertsNothing) {
    db.CopyTeamsCD(QStringLiteral("S-1928"), QStringLiteral("S-empty"), 1);
    EXPECT_FALSE(managedContext->hasChanges());
}

// No save runs between the copies and the retrieval, so RetrieveTeamsCoreData sees unsaved
// inserts. Each copy of the one 1961 team gets its own ID.
TEST_F(TeamsDataAccess, TwoCopiesOfTheSameSeasonGiveTwoSetsWithDifferentIDs) {
    db.CopyTeamsCD(QStringLiteral("S-1928"), kSeason1961, 0);
    db.CopyTeamsCD(QStringLiteral("S-1928"), kSeason1961, 0);
    const auto copies = db.RetrieveTeamsCoreData(QStringLiteral("S-1928"));
    ASSERT_EQ(copies.size(), 2u);
    EXPECT_NE(copies[0]->ID, copies[1]->ID);
}
