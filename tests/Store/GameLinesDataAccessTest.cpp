/*
 * Checks the store calls that re-date and renumber every line of a game. The check covers both the
 * rows in the store file and the records already loaded into the season and all-seasons lists.
 * SetUp inserts fixed hitting and pitching lines, saves them, then runs the retrievals that fill
 * the loaded and validation lists. Each test calls a setter, saves, and compares every line's
 * stored and loaded values with the values expected for it. Two tests confirm that a call which
 * changes nothing leaves the context without changes.
 */
#include "StoreFixture.h"

#include <QHash>
#include <vector>

namespace {

// Midnight on the given day of April 2019. It is both the dates the lines are stored with and the
// new date the tests set.
QDateTime aprilDay(int day) {
    return QDateTime(QDate(2019, 4, day), QTime(0, 0));
}

struct Line {
    const char* entity;
    const char* id;
    const char* season;
    const char* game;
    qint64 number;
    int day;
};

// Game G1 has lines of both kinds in season S1 and a hitting line stored under season S2, which the
// season's retrieval does not load; game G2 has one line of each kind; two lines belong to no game.
const Line storedLines[] = {
    {"HittingGame", "h1", "S1", "G1", 1, 1},        {"HittingGame", "h2", "S1", "G1", 1, 1},
    {"HittingGame", "h3", "S2", "G1", 1, 1},        {"HittingGame", "h4", "S1", "G2", 2, 2},
    {"HittingGame", "h5", "S1", "Undefined", 3, 3}, {"PitchingGame", "p1", "S1", "G1", 1, 1},
    {"PitchingGame", "p2", "S1", "G2", 2, 2},       {"PitchingGame", "p3", "S1", "Undefined", 3, 3},
};

class GameLinesStore : public StoreFixture {
protected:
    void SetUp() override {
        StoreFixture::SetUp();
        for (const Line& line : storedLines) {
            auto row = managedContext->insertNewObject(QString::fromLatin1(line.entity));
            row->setValue(QStringLiteral("id"), QString::fromLatin1(line.id));
            row->setValue(QStringLiteral("season_id"), QString::fromLatin1(line.season));
            row->setValue(QStringLiteral("team_id"), QStringLiteral("TA"));
            row->setValue(QStringLiteral("player_id"), QStringLiteral("PA"));
            row->setValue(QStringLiteral("game_id"), QString::fromLatin1(line.game));
            row->setValue(QStringLiteral("game_number"), line.number);
            row->setValue(QStringLiteral("date"), aprilDay(line.day));
        }
        // The rows are saved first, so the retrievals and rowsInFile read them from the file.
        db.SaveMyDatabase();
        currentSeasonID = QStringLiteral("S1");
        db.RetrieveHittingGamesCD(QStringLiteral("Season"), false);
        db.RetrievePitchingGamesCD(QStringLiteral("Season"), false);
        db.RetrieveHittingGamesCD(QStringLiteral("All"), true);
        db.RetrievePitchingGamesCD(QStringLiteral("All"), true);
        // In season S1 the hitting lines are h1, h2, h4 and h5, which gives 4. The all-seasons
        // retrieval adds h3 from S2 for 5. These counts show which retrieval fills which list.
        ASSERT_EQ(loadedHitterGames.size(), 4u);
        ASSERT_EQ(validationHitterGames.size(), 5u);
    }

    // A line's stored value in the store file, by the line's ID.
    QVariant storedValue(const QString& entity, const QString& id, const QString& key) const {
        const auto rows = rowsInFile(entity, QStringLiteral("id"), id);
        // A missing row gives an invalid QVariant, so the caller's comparison fails instead of
        // crashing.
        return rows.empty() ? QVariant() : rows.front()->value(key);
    }

    // Every loaded record of the line, in every page's lists.
    template <class Check> void forEachLoadedRecord(const QString& id, const Check& check) const {
        // A line can appear in both lists, or only in the validation list as h3 does. The check
        // runs for every copy found, and a line that is in no list is not checked here.
        for (const auto* lines : {&loadedHitterGames, &validationHitterGames})
            for (const HitterGamePtr& line : *lines)
                if (line->ID == id)
                    check(line->game_date, line->game_number);
        for (const auto* lines : {&loadedPitcherGames, &validationPitcherGames})
            for (const PitcherGamePtr& line : *lines)
                if (line->ID == id)
                    check(line->game_date, line->game_number);
    }
};

struct DateCase {
    const char* name;
    const char* gameID;
    std::vector<const char*> redated; // IDs of the lines that take the new date
};

// This is how gtest prints a case in failure messages: by its name instead of its bytes.
void PrintTo(const DateCase& c, std::ostream* out) {
    *out << c.name;
}

class GameLinesDate : public GameLinesStore, public testing::WithParamInterface<DateCase> {};

TEST_P(GameLinesDate, EveryStoredAndLoadedLineOfTheGameTakesTheDate) {
    const DateCase& c = GetParam();
    const QDateTime newDate = aprilDay(20);
    db.SetGameLinesDateCD(QString::fromLatin1(c.gameID), newDate);
    db.SaveMyDatabase();
    for (const Line& line : storedLines) {
        const QString id = QString::fromLatin1(line.id);
        // A line takes the new date only if its ID is in the case's list. Every other line must
        // keep its original April day.
        const bool redated = std::find_if(c.redated.begin(), c.redated.end(), [&](const char* r) {
                                 return id == QString::fromLatin1(r);
                             }) != c.redated.end();
        const QDateTime expected = redated ? newDate : aprilDay(line.day);
        EXPECT_EQ(storedValue(QString::fromLatin1(line.entity), id, QStringLiteral("date")).toDateTime(),
                  expected)
            << line.id;
        // The loaded copies must follow the stored row, so a change written only to the file or
        // only to memory fails.
        forEachLoadedRecord(id, [&](const QDateTime& date, qint64) { EXPECT_EQ(date, expected) << line.id; });
    }
}

INSTANTIATE_TEST_SUITE_P(Games, GameLinesDate,
                         testing::Values(DateCase{"LoadedAndUnloadedLines", "G1", {"h1", "h2", "h3", "p1"}},
                                         DateCase{"OneOfEachKind", "G2", {"h4", "p2"}},
                                         DateCase{"GameWithoutLines", "G9", {}}, DateCase{"EmptyID", "", {}},
                                         // Lines of no game are not one game's lines.
                                         DateCase{"UndefinedID", "Undefined", {}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(GameLinesStore, LinesThatAlreadyCarryTheDateAreLeftUntouched) {
    // Every G1 line is already dated April 1. A setter that wrote the same value anyway would
    // leave the context changed.
    db.SetGameLinesDateCD(QStringLiteral("G1"), aprilDay(1));
    EXPECT_FALSE(managedContext->hasChanges());
}

TEST_F(GameLinesStore, RenumberedGamesGiveTheirLinesTheNewNumbers) {
    QHash<QString, qint64> numbers;
    numbers.insert(QStringLiteral("G1"), 7);
    numbers.insert(QStringLiteral("G2"), 1);
    // Mapping the empty key and "Undefined" must not renumber h5 and p3, which keep their number
    // 3.
    numbers.insert(QString(), 8);                   // no game
    numbers.insert(QStringLiteral("Undefined"), 9); // lines of no game are not one game's lines
    db.SetGameLinesNumbersCD(numbers);
    db.SaveMyDatabase();

    const QHash<QString, qint64> expected = {{"h1", 7}, {"h2", 7}, {"h3", 7}, {"h4", 1},
                                             {"h5", 3}, {"p1", 7}, {"p2", 1}, {"p3", 3}};
    for (const Line& line : storedLines) {
        const QString id = QString::fromLatin1(line.id);
        EXPECT_EQ(
            storedValue(QString::fromLatin1(line.entity), id, QStringLiteral("game_number")).toLongLong(),
            expected.value(id))
            << line.id;
        forEachLoadedRecord(
            id, [&](const QDateTime&, qint64 number) { EXPECT_EQ(number, expected.value(id)) << line.id; });
    }
}

TEST_F(GameLinesStore, NumbersAlreadyRightAreLeftUntouched) {
    // G1's lines already carry number 1 and G2's carry 2, so the call should write nothing.
    db.SetGameLinesNumbersCD({{QStringLiteral("G1"), 1}, {QStringLiteral("G2"), 2}});
    EXPECT_FALSE(managedContext->hasChanges());
}

} // namespace
