// Every copy of the store the program writes while the Entry page stays shown (the recovery file after a
// pause, the session's save, the exit path's snapshot) holds the games of its lines as leaving the page
// would leave them: never a line whose game contradicts it. And the edits the Schedule page holds outside
// the store (a home club set, a date picked without Update) are unsaved changes: a pause with only them
// writes the recovery file, and the next start offers them back.
#include "AppDelegate.h"
#include "GameBookkeeping.h"
#include "GameDate.h"
#include "MainWindowFixture.h"
#include "RecoveryWriteTries.h"
#include "StoreFileReading.h"
#include "StoreStack.h"
#include "StoredTestLeague.h"
#include "TestLeague.h"
#include "TwoClubs.h"
#include "UserDefaults.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QLineEdit>
#include <QTableView>
#include <algorithm>
#include <chrono>

using namespace std::chrono_literals;

namespace {

// What a game's result is made of, as a file holds it.
QStringList resultOf(const ManagedObjectPtr& game) {
    if (!game)
        return {QStringLiteral("no game")};
    QStringList result;
    for (const char* key : {"winner_id", "loser_id", "w_pitcher_id", "l_pitcher_id"})
        result << game->stringValue(QString::fromLatin1(key));
    for (const char* key : {"home_score", "visitor_score", "winner_score", "loser_score"})
        result << QString::number(game->intValue(QString::fromLatin1(key)));
    return result;
}

enum class Lines { Record, RecordAnother, PitchingWin, BothClubs };
enum class Snapshot { RecoveryAfterAPause, SessionsSave, ExitPath };

struct SnapshotCase {
    const char* name;
    Lines lines;
    Snapshot snapshot;
};

// The program's own window and delegate over a store file holding the league, its recovery timer running.
class ShownPageCopies : public MainWindowFixture {
protected:
    void SetUp() override {
        MainWindowFixture::SetUp();
        ASSERT_TRUE(stateHome.isValid());
        qputenv("XDG_STATE_HOME", stateHome.path().toUtf8());
    }
    void TearDown() override {
        fileReading.closeFileContexts();
        MainWindowFixture::TearDown();
    }

    // The league in the store file, then a start over it as the program's own: its recovery timer runs.
    void startOverTheLeague(std::chrono::milliseconds pause) {
        {
            AppDelegate writer;
            globalDatabase.SetupMyDatabase();
            storeTestLeague(clubs.league);
            writer.managedObjectContext()->waitForSaves();
        }
        ASSERT_NO_FATAL_FAILURE(startTheProgram(pause));
    }
    // A start of the program's own over the store file as it stands, the recovery file's pause given.
    void startTheProgram(std::chrono::milliseconds pause) {
        resetAppState();
        appDelegate = nullptr;
        managedContext = nullptr;
        // The launch's upgrades have nothing to do on a store of today's layout.
        for (const char* flag : {"AddGameID", "FillGame", "AddSeasonID", "AddActive"})
            UserDefaults::setInteger(QString::fromLatin1(flag), 1);
        delegate = std::make_unique<AppDelegate>();
        delegate->setRecoveryTiming(pause, 1h, 20ms);
        window = std::make_unique<MainWindow>(*delegate);
        window->show();
        delegate->applicationDidFinishLaunching();
        ASSERT_TRUE(QTest::qWaitFor([this] { return window->isStoreReady() && page() != nullptr; }, 10000));
    }
    // The program ends as a SIGKILL ends it: no page is left, nothing is saved or removed.
    void killTheProgram() {
        fileReading.closeFileContexts();
        window.reset();
        delegate.reset();
    }

    // ---- the user's hands ----
    void choose(const QString& popupName, const QString& title) {
        auto* popup = page()->findChild<QComboBox*>(popupName);
        ASSERT_NE(popup, nullptr) << popupName.toStdString();
        const int index = popup->findText(title);
        ASSERT_GE(index, 0) << popupName.toStdString() << " has no " << title.toStdString();
        popup->setCurrentIndex(index);
        emit popup->activated(index);
    }
    void typeLine(const QStringList& values) {
        for (qsizetype i = 0; i < values.size(); ++i) {
            auto* field = page()->findChild<QLineEdit*>(QStringLiteral("TextField%1").arg(i + 1));
            ASSERT_NE(field, nullptr);
            field->setFocus();
            field->selectAll();
            QTest::keyClicks(field, values[i]);
        }
    }
    void recordHitting(const QStringList& counts) {
        choose(QStringLiteral("hittersPopup"), QStringLiteral("Ada Quill"));
        typeLine(counts);
        click(page(), QStringLiteral("recordButton"));
    }
    void recordPitching(const QString& pitcher, const QStringList& counts, const QString& decisionBox) {
        choose(QStringLiteral("pitchersPopup"), pitcher);
        typeLine(counts);
        click(page(), decisionBox);
        click(page(), QStringLiteral("recordButton"));
    }
    // Lines of game 1, the Gulls at home against the Foxes, recorded on the Entry page and left there.
    void recordLines(Lines lines) {
        go("entryButton");
        choose(QStringLiteral("seasonPopup"), QStringLiteral("1927"));
        choose(QStringLiteral("teamPopup"), QStringLiteral("Harbor City Gulls"));
        choose(QStringLiteral("opponentPopup"), QStringLiteral("Ridgeport Foxes"));
        auto* gameNumber = page()->findChild<QLineEdit*>(QStringLiteral("gameNumberTextField"));
        ASSERT_NE(gameNumber, nullptr);
        gameNumber->setFocus();
        gameNumber->selectAll();
        QTest::keyClicks(gameNumber, QStringLiteral("1"));
        Alerts::primeAnswer(0); // the Gulls are at home
        switch (lines) {
        case Lines::Record:
            recordHitting({"4", "5", "2", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0"});
            break;
        case Lines::RecordAnother:
            recordHitting({"4", "5", "2", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0"});
            Alerts::primeAnswer(0); // "… already has a line in game 1. Record another?"
            recordHitting({"1", "2", "1", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0"});
            break;
        case Lines::PitchingWin:
            recordPitching(QStringLiteral("Cy Hollis"), {"9", "6", "1", "4", "2", "2", "0", "0", "0", "0", "0"},
                           QStringLiteral("winCheckbox"));
            break;
        case Lines::BothClubs:
            // Hollis wins allowing 2; the game is settled as the Foxes' side comes (the team changes).
            recordPitching(QStringLiteral("Cy Hollis"), {"9", "6", "1", "4", "2", "2", "0", "0", "0", "0", "0"},
                           QStringLiteral("winCheckbox"));
            click(page(), QStringLiteral("swapTeamAndOpponentButton"));
            recordPitching(QStringLiteral("Eli Vance"), {"8", "7", "2", "3", "5", "5", "0", "0", "0", "0", "0"},
                           QStringLiteral("lossCheckbox"));
            break;
        }
        ASSERT_FALSE(changedGameIDs.isEmpty()) << "the game was settled before the snapshot";
    }

    // The recovery file this store has now, written whole.
    QString recoveryFile() const {
        const QString store = delegate->storeStack().storeFile();
        for (const QString& folder : StoreStack::rescueFoldersFor(store)) {
            const QStringList found =
                QDir(folder).entryList({QFileInfo(store).fileName() + QStringLiteral(".recovery-") +
                                        QString(16, QLatin1Char('?'))},
                                       QDir::Files | QDir::Hidden);
            if (!found.isEmpty())
                return QDir(folder).filePath(found.front());
        }
        return {};
    }
    ManagedObjectPtr gameOne(const QString& file) const {
        for (const ManagedObjectPtr& game : fileReading.rowsInFile(file, QStringLiteral("Game"),
                                                                   QStringLiteral("season_id"),
                                                                   clubs.league.season->ID))
            if (game->intValue(QStringLiteral("game_number")) == 1)
                return game;
        return nullptr;
    }

    QTemporaryDir stateHome;
    TwoClubs clubs;
    StoreFileReading fileReading;
};

class RecoverySettlesPage : public ShownPageCopies, public testing::WithParamInterface<SnapshotCase> {};

} // namespace

TEST_P(RecoverySettlesPage, HoldsTheGamesAsLeavingThePageWould) {
    const SnapshotCase& c = GetParam();
    const bool pauses = c.snapshot == Snapshot::RecoveryAfterAPause;
    // Only the pause's case lets the timer write.
    ASSERT_NO_FATAL_FAILURE(startOverTheLeague(pauses ? 100ms : 1h));
    ASSERT_NO_FATAL_FAILURE(recordLines(c.lines));
    ManagedObjectContext* context = delegate->managedObjectContext();
    // The user goes on typing the next line: the settling must leave it as it is.
    if (c.lines == Lines::PitchingWin)
        choose(QStringLiteral("pitchersPopup"), QStringLiteral("Cy Hollis"));
    else if (c.lines == Lines::BothClubs)
        choose(QStringLiteral("pitchersPopup"), QStringLiteral("Eli Vance"));
    else
        choose(QStringLiteral("hittersPopup"), QStringLiteral("Ada Quill"));
    auto* field = page()->findChild<QLineEdit*>(QStringLiteral("TextField1"));
    ASSERT_NE(field, nullptr);
    ASSERT_TRUE(field->isEnabled());
    field->setFocus();
    field->selectAll();
    QTest::keyClicks(field, QStringLiteral("7"));

    Page* const entry = page();
    QString snapshot;
    switch (c.snapshot) {
    case Snapshot::RecoveryAfterAPause:
        ASSERT_TRUE(QTest::qWaitFor([context] { return context->recoveryIsCurrent(); }, 10000));
        ASSERT_TRUE(context->waitForRecovery(30s));
        snapshot = recoveryFile();
        break;
    case Snapshot::SessionsSave:
        delegate->commitSessionData(false);
        snapshot = delegate->storeStack().storeFile();
        break;
    case Snapshot::ExitPath:
        delegate->bringRecoveryUpToDate(30s);
        snapshot = recoveryFile();
        break;
    }
    ASSERT_FALSE(snapshot.isEmpty());
    const QStringList written = resultOf(gameOne(snapshot));

    EXPECT_EQ(field->text(), QStringLiteral("7"));
    EXPECT_TRUE(field->hasFocus());
    EXPECT_EQ(page(), entry) << "the Entry page stays shown";
    if (pauses) {
        // The settling's own changes went into that write: the polls that follow see nothing new.
        const quint64 changes = context->changeCount();
        QTest::qWait(300);
        EXPECT_EQ(context->changeCount(), changes);
        EXPECT_TRUE(context->recoveryIsCurrent());
    }

    // Leaving the page settles its games and saves them: what every copy must have held.
    go("settingsButton");
    context->waitForSaves();
    const QStringList left = resultOf(gameOne(delegate->storeStack().storeFile()));
    EXPECT_EQ(written, left);
    // A Restore's settling finds nothing to change in games the page settled.
    EXPECT_EQ(settleGamesDisagreeingWithTheirLines(*context), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Snapshots, RecoverySettlesPage,
    testing::Values(SnapshotCase{"recordInTheRecoveryFile", Lines::Record, Snapshot::RecoveryAfterAPause},
                    SnapshotCase{"recordAnotherInTheRecoveryFile", Lines::RecordAnother, Snapshot::RecoveryAfterAPause},
                    SnapshotCase{"winInTheRecoveryFile", Lines::PitchingWin, Snapshot::RecoveryAfterAPause},
                    SnapshotCase{"recordInTheSessionsSave", Lines::Record, Snapshot::SessionsSave},
                    SnapshotCase{"recordAnotherInTheSessionsSave", Lines::RecordAnother, Snapshot::SessionsSave},
                    SnapshotCase{"winInTheSessionsSave", Lines::PitchingWin, Snapshot::SessionsSave},
                    SnapshotCase{"recordAtTheExitPath", Lines::Record, Snapshot::ExitPath},
                    SnapshotCase{"recordAnotherAtTheExitPath", Lines::RecordAnother, Snapshot::ExitPath},
                    SnapshotCase{"winAtTheExitPath", Lines::PitchingWin, Snapshot::ExitPath},
                    SnapshotCase{"bothClubsInTheRecoveryFile", Lines::BothClubs, Snapshot::RecoveryAfterAPause},
                    SnapshotCase{"bothClubsInTheSessionsSave", Lines::BothClubs, Snapshot::SessionsSave},
                    SnapshotCase{"bothClubsAtTheExitPath", Lines::BothClubs, Snapshot::ExitPath}),
    [](const testing::TestParamInfo<SnapshotCase>& info) { return std::string(info.param.name); });

namespace {

enum class ScheduleEdit { HomeClub, DateWithoutUpdate };
// How the program goes on after the edit: a pause, then a kill and the next start's Restore; the session
// manager's save (a logout); the window closed (a quit).
enum class ThenEnds { PauseAndKill, SessionsSave, Quit };

struct ScheduleEditCase {
    const char* name;
    ScheduleEdit edit;
    ThenEnds then;
};

const QDate PickedDay(1927, 4, 20);

class ScheduleEditsKept : public ShownPageCopies, public testing::WithParamInterface<ScheduleEditCase> {
protected:
    // Game 1, the Gulls at home against the Foxes on April 12, chosen on the Schedule page.
    void chooseGameOne() {
        go("scheduleButton");
        ASSERT_NO_FATAL_FAILURE(waitForSeasonLoad());
        choose(QStringLiteral("seasonPopup"), QStringLiteral("1927"));
        ASSERT_NO_FATAL_FAILURE(waitForSeasonLoad());
        auto* table = page()->findChild<QTableView*>(QStringLiteral("ScheduleTable"));
        ASSERT_NE(table, nullptr);
        ASSERT_EQ(table->model()->rowCount(), 1);
        const QModelIndex row = table->model()->index(0, 0);
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualRect(row).center());
    }
    void edit(ScheduleEdit which) {
        if (which == ScheduleEdit::HomeClub) {
            click(page(), QStringLiteral("team2Button")); // the Foxes at home
            return;
        }
        auto* picker = page()->findChild<QDateEdit*>(QStringLiteral("dateChangePicker"));
        ASSERT_NE(picker, nullptr);
        ASSERT_TRUE(picker->isEnabled());
        picker->setDate(PickedDay);
    }
    void expectEdited(const ManagedObjectPtr& game, ScheduleEdit which) const {
        ASSERT_NE(game, nullptr);
        if (which == ScheduleEdit::HomeClub) {
            EXPECT_EQ(game->stringValue(QStringLiteral("home_id")), clubs.foxes->ID);
            EXPECT_EQ(game->stringValue(QStringLiteral("visitor_id")), clubs.gulls->ID);
        } else {
            EXPECT_EQ(game->dateValue(QStringLiteral("date")), storedInstantOfDay(PickedDay));
        }
    }
    // A pause with only the page's edit writes the recovery file, the pause counted from the edit; the
    // page stays shown.
    void expectAPauseWritesIt(ScheduleEdit which, std::chrono::milliseconds pause) {
        Page* const schedule = page();
        ManagedObjectContext* context = delegate->managedObjectContext();
        {
            const RecoveryWriteTries tries;
            const auto edited = std::chrono::steady_clock::now();
            ASSERT_NO_FATAL_FAILURE(edit(which));
            EXPECT_FALSE(context->hasChanges()) << "the page holds the edit, the store has it not yet";
            ASSERT_TRUE(QTest::qWaitFor([this] { return !recoveryFile().isEmpty(); }, 10000))
                << "no write at the pause";
            ASSERT_TRUE(context->waitForRecovery(30s));
            ASSERT_TRUE(tries.first().has_value());
            EXPECT_GE(*tries.first() - edited, pause) << "the pause counts from the page's edit";
        }
        ASSERT_NO_FATAL_FAILURE(expectEdited(gameOne(recoveryFile()), which));
        EXPECT_EQ(page(), schedule) << "the Schedule page stays shown";
        EXPECT_TRUE(context->hasChanges()) << "the settling wrote the edit into the store, not saved";
    }
    // Killed, the program's next start offers the recovery file, and Restore puts the edit in the store file.
    void expectTheNextStartGivesItBack(ScheduleEdit which) {
        ASSERT_NO_FATAL_FAILURE(killTheProgram());
        Alerts::clearScript();
        Alerts::primeAnswer(0); // Restore
        ASSERT_NO_FATAL_FAILURE(startTheProgram(1h));
        ASSERT_TRUE(QTest::qWaitFor([this] { return !delegate->managedObjectContext()->isSaving(); }, 30000));
        const auto asked =
            std::find_if(Alerts::shown().begin(), Alerts::shown().end(), [](const Alerts::Shown& shown) {
                return shown.question.message.startsWith(
                    QStringLiteral("Quorvantell ended with changes up to"));
            });
        EXPECT_NE(asked, Alerts::shown().end()) << "the start offered the file";
        ASSERT_NO_FATAL_FAILURE(expectEdited(gameOne(delegate->storeStack().storeFile()), which));
    }
};

} // namespace

// The edits the Schedule page holds outside the store are unsaved changes: kept by a pause (and offered
// back after a kill), by a session manager's save and by a quit, in the store file or the recovery file.
TEST_P(ScheduleEditsKept, AsEveryOtherUnsavedChange) {
    const ScheduleEditCase& c = GetParam();
    clubs.league.addGame(1, QDate(1927, 4, 12), clubs.gulls, clubs.foxes);
    constexpr auto pause = 600ms;
    ASSERT_NO_FATAL_FAILURE(startOverTheLeague(c.then == ThenEnds::PauseAndKill ? pause : 1h));
    ASSERT_NO_FATAL_FAILURE(chooseGameOne());
    ASSERT_FALSE(delegate->managedObjectContext()->hasChanges());
    switch (c.then) {
    case ThenEnds::PauseAndKill:
        ASSERT_NO_FATAL_FAILURE(expectAPauseWritesIt(c.edit, pause));
        ASSERT_NO_FATAL_FAILURE(expectTheNextStartGivesItBack(c.edit));
        return;
    case ThenEnds::SessionsSave:
        ASSERT_NO_FATAL_FAILURE(edit(c.edit));
        delegate->commitSessionData(false);
        break;
    case ThenEnds::Quit:
        ASSERT_NO_FATAL_FAILURE(edit(c.edit));
        EXPECT_TRUE(window->close());
        break;
    }
    EXPECT_FALSE(delegate->managedObjectContext()->hasChanges());
    ASSERT_NO_FATAL_FAILURE(expectEdited(gameOne(delegate->storeStack().storeFile()), c.edit));
}

INSTANTIATE_TEST_SUITE_P(
    Edits, ScheduleEditsKept,
    testing::Values(ScheduleEditCase{"homeClubAtAPause", ScheduleEdit::HomeClub, ThenEnds::PauseAndKill},
                    ScheduleEditCase{"datePickedWithoutUpdateAtAPause", ScheduleEdit::DateWithoutUpdate,
                                     ThenEnds::PauseAndKill},
                    ScheduleEditCase{"homeClubInTheSessionsSave", ScheduleEdit::HomeClub,
                                     ThenEnds::SessionsSave},
                    ScheduleEditCase{"datePickedWithoutUpdateInTheSessionsSave",
                                     ScheduleEdit::DateWithoutUpdate, ThenEnds::SessionsSave},
                    ScheduleEditCase{"homeClubAtTheQuit", ScheduleEdit::HomeClub, ThenEnds::Quit},
                    ScheduleEditCase{"datePickedWithoutUpdateAtTheQuit", ScheduleEdit::DateWithoutUpdate,
                                     ThenEnds::Quit}),
    [](const testing::TestParamInfo<ScheduleEditCase>& info) { return std::string(info.param.name); });
