/*
 * Tests the data-access object's elapsed-time printout and its save path against the store
 * fixture. The parameterized cases set fixed start and stop times, call PrintElapsedTime and
 * compare the captured stdout. The fixture tests insert a season with SaveSeasonCD and make the
 * managed context fail its next writes or saves. They then check the console line, the alerts
 * collected in Alerts::shown() and whether the changes stay pending until a later SaveMyDatabase
 * succeeds.
 */
#include "StoreFixture.h"

#include <QFile>
#include <QFileInfo>
#include <QTest>

using namespace std::chrono;
using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

// One case pairs an elapsed duration with the exact stdout expected for it; an empty string means
// nothing is printed.
struct ElapsedCase {
    nanoseconds elapsed;
    std::string expected;
};

class ElapsedTimeLine : public testing::TestWithParam<ElapsedCase> {};

TEST_P(ElapsedTimeLine, PrintsOnlyAboveHalfASecondAfterRounding) {
    myCoreData db;
    // Starting at the clock's zero time point makes stop minus start exactly the parameter, so the
    // real clock plays no part.
    db.start_time = myCoreData::Clock::time_point{};
    db.stop_time = db.start_time + GetParam().elapsed;
    CaptureStdout();
    db.PrintElapsedTime(QStringLiteral("RetrieveTeamsCD"));
    EXPECT_EQ(GetCapturedStdout(), GetParam().expected);
}

// The cases bracket half a second: up to 500.5 ms prints nothing, while 500.6 ms prints as 0.501,
// rounded to the expected three decimals.
INSTANTIATE_TEST_SUITE_P(
    RoundingRule, ElapsedTimeLine,
    testing::Values(ElapsedCase{nanoseconds(0), ""}, ElapsedCase{nanoseconds(500'000'000), ""},
                    ElapsedCase{nanoseconds(500'400'000), ""},
                    // 0.5005 s is just under 500.5 ms in double precision, so it rounds down to 0.5.
                    ElapsedCase{nanoseconds(500'500'000), ""},
                    ElapsedCase{nanoseconds(500'600'000), "RetrieveTeamsCD :   0.501  seconds\n"},
                    ElapsedCase{nanoseconds(1'000'000'000), "RetrieveTeamsCD :   1.0  seconds\n"},
                    ElapsedCase{nanoseconds(12'250'000'000), "RetrieveTeamsCD :   12.25  seconds\n"}));

using DataAccessFrame = StoreFixture;

// The store is written on its own thread; a writing that fails there is told here, on the
// thread that asked, and the next save writes what it could not.
TEST_F(DataAccessFrame, AWritingThatFailsLaterIsToldOnThisThread) {
    auto season = std::make_shared<Season>();
    season->ID = newRecordID();
    db.SaveSeasonCD(season);
    managedContext->failNextWrites(1);
    CaptureStdout();
    db.SaveMyDatabase();
    // Checked as soon as SaveMyDatabase returns, before any event processing, so a report made
    // inside the call would show up here.
    EXPECT_TRUE(Alerts::shown().isEmpty()) << "nothing is told before the writing is done";
    // qWaitFor keeps this thread's event loop running for up to 60 s, which gives the report from
    // the writing thread a chance to arrive.
    EXPECT_TRUE(QTest::qWaitFor([] { return !Alerts::shown().isEmpty(); }, 60000));
    const std::string console = GetCapturedStdout();
    // rfind with a start position of 0 is a starts-with test.
    EXPECT_EQ(console.rfind("Could not save ", 0), 0u) << console;
    // Exactly one newline means the failure is printed once.
    EXPECT_EQ(std::count(console.begin(), console.end(), '\n'), 1);
    ASSERT_EQ(Alerts::shown().size(), 1);
    EXPECT_EQ(Alerts::shown()[0].kind, QStringLiteral("error"));
    EXPECT_TRUE(
        Alerts::shown()[0].question.informative.endsWith(QStringLiteral("\na test asked for this failure")))
        << Alerts::shown()[0].question.informative.toStdString();
    // The failed write leaves the context's changes pending, so the save below writes the season.
    EXPECT_TRUE(managedContext->hasChanges());

    db.SaveMyDatabase();
    EXPECT_EQ(rowsInFile(QStringLiteral("Season")).size(), 1u);
    EXPECT_FALSE(managedContext->hasChanges());
}

TEST_F(DataAccessFrame, SetupLoadsSeasonsOnlyWhileNoneAreLoaded) {
    auto season = std::make_shared<Season>();
    season->ID = newRecordID();
    season->name = QStringLiteral("1927");
    db.SaveSeasonCD(season);
    db.SaveMyDatabase();

    // A second set-up with seasons loaded fetches nothing: the list keeps its own record objects.
    db.RetrieveSeasonsCD();
    // The pointer is kept so the check compares object identity, not content: a re-fetch would
    // give a new object with the same values.
    const SeasonPtr loaded = loadedSeasons.at(0);
    db.SetupMyDatabase();
    EXPECT_EQ(loadedSeasons.at(0), loaded);

    // Emptying the list is the condition under which SetupMyDatabase fetches seasons again.
    loadedSeasons.clear();
    db.SetupMyDatabase();
    ASSERT_EQ(loadedSeasons.size(), 1u);
    EXPECT_EQ(loadedSeasons[0]->name, QStringLiteral("1927"));
}

TEST_F(DataAccessFrame, SaveWithNothingPendingWritesNothing) {
    db.SaveMyDatabase();
    // No store file is created when nothing is pending.
    EXPECT_FALSE(QFileInfo::exists(storePath()));
    EXPECT_TRUE(Alerts::shown().isEmpty());
}

TEST_F(DataAccessFrame, FailedSaveKeepsChangesAndTellsTheUserOnce) {
    auto season = std::make_shared<Season>();
    season->ID = newRecordID();
    db.SaveSeasonCD(season);

    // Two failing saves should give two console lines but only one alert: repeated failures are
    // told to the user once until a save succeeds.
    managedContext->failNextSaves(2);
    CaptureStdout();
    db.SaveMyDatabase();
    db.SaveMyDatabase();
    const std::string console = GetCapturedStdout();
    EXPECT_EQ(std::count(console.begin(), console.end(), '\n'), 2);
    EXPECT_EQ(console.rfind("Could not save ", 0), 0u);
    EXPECT_TRUE(managedContext->hasChanges());
    ASSERT_EQ(Alerts::shown().size(), 1);
    EXPECT_EQ(Alerts::shown()[0].kind, QStringLiteral("error"));

    db.SaveMyDatabase();
    EXPECT_FALSE(managedContext->hasChanges());
    EXPECT_EQ(rowsInFile(QStringLiteral("Season")).size(), 1u);

    // After a successful save the next failure is told again.
    season->name = QStringLiteral("renamed");
    // Makes a change pending, so the save below has something to fail on.
    db.UpdateSeasonCD(0);
    managedContext->failNextSaves(1);
    CaptureStdout();
    db.SaveMyDatabase();
    // Ends the capture; only the alert count is checked here.
    GetCapturedStdout();
    EXPECT_EQ(Alerts::shown().size(), 2);
}
