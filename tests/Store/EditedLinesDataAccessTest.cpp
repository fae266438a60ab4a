/*
 * Tests MoveBoxScoreRowsCD and the true-or-false results of the four line-update methods. Helpers
 * insert rows straight into the managed context, and rowsByGame turns stored rows into sorted
 * "id@game" strings so results compare in any order. The move cases save four rows, move P1's G1
 * rows of one kind to another game, save, and compare the file. The update cases load two hitting
 * and two pitching lines of season S1, may damage the second of each, and expect
 * updateHittingLineCD, updateHittingGameCD, updatePitchingLineCD and updatePitchingGameCD to
 * report whether they wrote.
 */
#include "CaseNames.h"
#include "StoreFixture.h"

#include <algorithm>

namespace {

using CaseNames::PrintTo;

// A stored box-score row of a player in a game.
ManagedObjectPtr addBoxScoreRow(const QString& id, const QString& player, const QString& game, bool pitcher) {
    // The row exists only in the context until a caller runs SaveMyDatabase.
    auto row = managedContext->insertNewObject(QStringLiteral("BoxScore"));
    row->setValue(QStringLiteral("id"), id);
    row->setValue(QStringLiteral("player_id"), player);
    row->setValue(QStringLiteral("game_id"), game);
    row->setValue(QStringLiteral("pitcher"), pitcher);
    return row;
}

// "id@game" of every box-score row in the file, sorted.
std::vector<std::string> rowsByGame(const std::vector<ManagedObjectPtr>& rows) {
    std::vector<std::string> texts;
    for (const ManagedObjectPtr& row : rows)
        texts.push_back((row->stringValue(QStringLiteral("id")) + QLatin1Char('@') +
                         row->stringValue(QStringLiteral("game_id")))
                            .toStdString());
    // Sorting removes any dependence on the order in which rows come back from the file.
    std::sort(texts.begin(), texts.end());
    return texts;
}

// pitcher picks which kind of row moves, changed is the expected return value, and rowsAfter is
// the sorted id@game list expected in the file.
struct MoveCase {
    const char* name;
    const char* toGame;
    bool pitcher;
    bool changed;
    std::vector<std::string> rowsAfter;
};

class BoxScoreRowsFollowALine : public StoreFixture, public testing::WithParamInterface<MoveCase> {};

// P1 bats and pitches in game 1 and bats in game 3; P2 bats in game 1.
TEST_P(BoxScoreRowsFollowALine, ToTheGameItJoins) {
    const MoveCase& c = GetParam();
    addBoxScoreRow("bat1", "P1", "G1", false);
    addBoxScoreRow("pitch1", "P1", "G1", true);
    addBoxScoreRow("bat3", "P1", "G3", false);
    addBoxScoreRow("other", "P2", "G1", false);
    db.SaveMyDatabase();

    // The pitcher flag is passed as 1 or 0.
    EXPECT_EQ(db.MoveBoxScoreRowsCD("P1", "G1", QString::fromLatin1(c.toGame), c.pitcher ? 1 : 0), c.changed);
    db.SaveMyDatabase();
    EXPECT_EQ(rowsByGame(rowsInFile(QStringLiteral("BoxScore"))), c.rowsAfter);
}

// In the third case P1 already has a batting row in G3, so bat1 disappears and bat3 stays rather
// than two batting rows sharing G3.
const MoveCase kMoveCases[] = {
    {"BattingRowMovesAlone", "G2", false, true, {"bat1@G2", "bat3@G3", "other@G1", "pitch1@G1"}},
    {"PitchingRowMovesAlone", "G2", true, true, {"bat1@G1", "bat3@G3", "other@G1", "pitch1@G2"}},
    {"ARowThereAlreadyTakesItsPlace", "G3", false, true, {"bat3@G3", "other@G1", "pitch1@G1"}},
};
INSTANTIATE_TEST_SUITE_P(Rows, BoxScoreRowsFollowALine, testing::ValuesIn(kMoveCases));

TEST_F(StoreFixture, MovingRowsOfAGameWithoutThemChangesNothing) {
    addBoxScoreRow("bat1", "P1", "G1", false);
    db.SaveMyDatabase();
    // P1 has no rows in G5, so the call returns false and leaves the context without changes.
    EXPECT_FALSE(db.MoveBoxScoreRowsCD("P1", "G5", "G1", 0));
    EXPECT_FALSE(managedContext->hasChanges());
}

// ---- the line updates tell whether they wrote ---------------------------------------------------

ManagedObjectPtr addLineRow(const QString& entity, const QString& id) {
    auto row = managedContext->insertNewObject(entity);
    row->setValue(QStringLiteral("id"), id);
    // season_id S1 matches the currentSeasonID set in SetUp, so the season-wide retrieves load
    // these rows.
    row->setValue(QStringLiteral("season_id"), QStringLiteral("S1"));
    return row;
}

enum class Damage { None, RowDeleted, RowlessOfAnotherID };

struct WriteCase {
    const char* name;
    qsizetype position;
    Damage damage;
    bool wrote;
};

class LineUpdatesReport : public StoreFixture, public testing::WithParamInterface<WriteCase> {
protected:
    void SetUp() override {
        StoreFixture::SetUp();
        for (const char* id : {"x0", "x1"}) {
            addLineRow(QStringLiteral("HittingGame"), QString::fromLatin1(id));
            addLineRow(QStringLiteral("PitchingGame"), QString::fromLatin1(id));
        }
        db.SaveMyDatabase();
        // Set before the retrieves, which select lines by the current season.
        currentSeasonID = QStringLiteral("S1");
        db.RetrieveHittingGamesCD(QStringLiteral("Season"), false);
        db.RetrievePitchingGamesCD(QStringLiteral("Season"), false);
    }

    // Only the line at position 1 is damaged, so the damage cases target position 1.
    template <class Line> void damage(std::vector<std::shared_ptr<Line>>& lines, Damage what) {
        if (what == Damage::RowDeleted)
            managedContext->deleteObject(lines[1]->row);
        if (what == Damage::RowlessOfAnotherID) {
            // With no row and an ID that no stored row has, the update can find its record neither
            // way.
            lines[1]->row = nullptr;
            lines[1]->ID = QStringLiteral("zz");
        }
    }
};

TEST_P(LineUpdatesReport, WhetherTheyWrote) {
    const WriteCase& c = GetParam();
    damage(loadedHitterGames, c.damage);
    damage(loadedPitcherGames, c.damage);
    // Pointers to member functions let one loop call all four updates, which share the signature
    // taking a list position.
    for (auto update : {&myCoreData::updateHittingLineCD, &myCoreData::updateHittingGameCD,
                        &myCoreData::updatePitchingLineCD, &myCoreData::updatePitchingGameCD})
        EXPECT_EQ((db.*update)(c.position), c.wrote);
}

// With two lines loaded, positions -1 and 2 fall outside the list, and every case except OwnRow
// must report no write.
const WriteCase kWriteCases[] = {
    {"OwnRow", 1, Damage::None, true},
    {"BeforeTheList", -1, Damage::None, false},
    {"PastTheList", 2, Damage::None, false},
    {"DeletedRow", 1, Damage::RowDeleted, false},
    {"NoRowOfItsOwn", 1, Damage::RowlessOfAnotherID, false},
};
INSTANTIATE_TEST_SUITE_P(Positions, LineUpdatesReport, testing::ValuesIn(kWriteCases));

} // namespace
