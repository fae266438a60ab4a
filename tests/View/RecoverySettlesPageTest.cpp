// Every copy of the store the program writes while the Entry page stays shown (the recovery file after a
// pause, the session's save, the exit path's snapshot) holds the games of its lines as leaving the page
// would leave them: never a line whose game contradicts it.
// And the edits the Schedule page holds outside the store (a home club set, a date picked without Update)
// are unsaved changes: a pause with only them writes the recovery file, and the next start offers them back.
#include "AppDelegate.h"
#include "EndThroughExit.h"
#include "GameBookkeeping.h"
#include "GameDate.h"
#include "MainWindowFixture.h"
#include "RecoveryWriteTries.h"
#include "StoreFileReading.h"
#include "StoreStack.h"
#include "StoredTestLeague.h"
#include "TestLeague.h"
#include "ModalAlerts.h"
#include "TwoClubs.h"
#include "UserDefaults.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QLineEdit>
#include <QProcess>
#include <QTableView>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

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

// DeleteLastLine: a win recorded on the Entry page and settled, then that game's only line deleted on the
// Edit Games page, which is left shown.
enum class Lines { Record, RecordAnother, PitchingWin, BothClubs, DeleteLastLine };
enum class Snapshot { RecoveryAfterAPause, SessionsSave, ExitPath, RestoreOfAnUnsettledFile };
// Whether the copy is written while the page asks "Record another?" of its last line again, its record
// halfway; the question is then answered with the answer that records nothing.
enum class Question { None, Open };

struct SnapshotCase {
    std::string name;
    Lines lines;
    Snapshot snapshot;
    Question question = Question::None;
};

// The league stored, the window opened over it as the program's own, the user's hands on the Entry page,
// and the copies the program writes read back.
class PageCopies : public MainWindowFixture {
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
        storeTheLeague();
        startOverTheStore(pause);
    }
    void storeTheLeague() {
        {
            AppDelegate writer;
            globalDatabase.SetupMyDatabase();
            storeTestLeague(clubs.league);
            writer.managedObjectContext()->waitForSaves();
        }
        resetAppState();
        appDelegate = nullptr;
        managedContext = nullptr;
    }
    void startOverTheStore(std::chrono::milliseconds pause) {
        ASSERT_NO_FATAL_FAILURE(startTheProgram(pause));
    }
    // A start of the program's own over the store file as it stands, the recovery file's pause given.
    void startTheProgram(std::chrono::milliseconds pause) {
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
        case Lines::DeleteLastLine:
            recordPitching(QStringLiteral("Cy Hollis"), {"9", "6", "1", "4", "2", "2", "0", "0", "0", "0", "0"},
                           QStringLiteral("winCheckbox"));
            ASSERT_NO_FATAL_FAILURE(deleteTheOnlyPitchingLineOfGameOne());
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
    // On the Edit Games page (leaving the Entry page settles its game): the Gulls' pitching line of game 1,
    // its only line, deleted.
    void deleteTheOnlyPitchingLineOfGameOne() {
        go("gameEditingButton");
        for (const auto& [popup, title] : {std::pair{QStringLiteral("seasonPopup"), QStringLiteral("1927")},
                                           std::pair{QStringLiteral("teamPopup"), QStringLiteral("Harbor City Gulls")}}) {
            ASSERT_NO_FATAL_FAILURE(waitForSeasonLoad());
            ASSERT_NO_FATAL_FAILURE(choose(popup, title));
        }
        ASSERT_NO_FATAL_FAILURE(waitForSeasonLoad());
        click(page(), QStringLiteral("pitchingButton"));
        ASSERT_NO_FATAL_FAILURE(choose(QStringLiteral("gameNumberPopup"), QStringLiteral("1")));
        ASSERT_NO_FATAL_FAILURE(waitForSeasonLoad());
        auto* lines = page()->findChild<QTableView*>(QStringLiteral("pNumberDateTable"));
        ASSERT_NE(lines, nullptr);
        ASSERT_EQ(lines->model()->rowCount(), 1);
        QTest::mouseClick(lines->viewport(), Qt::LeftButton, {},
                          lines->visualRect(lines->model()->index(0, 1)).center());
        Alerts::primeAnswer(0); // Delete
        click(page(), QStringLiteral("deleteButton"));
        ASSERT_NO_FATAL_FAILURE(waitForSeasonLoad());
        ASSERT_EQ(lines->model()->rowCount(), 0) << "the line was not deleted";
    }

    // The last line of `lines` recorded again: the page asks "Record another?", and `whileAsked` runs with
    // that question open, before it is answered with the answer that records nothing.
    void askToRecordTheLastLineAgain(Lines lines, const std::function<void()>& whileAsked) {
        Alerts::setScripted(false);
        bool asked = false;
        whenMessageBoxShown([&](QMessageBox* box) {
            asked = true;
            EXPECT_NE(QApplication::activeModalWidget(), nullptr);
            whileAsked();
            box->reject();
        });
        if (lines == Lines::PitchingWin)
            recordPitching(QStringLiteral("Cy Hollis"), {"9", "6", "1", "4", "2", "2", "0", "0", "0", "0", "0"},
                           QStringLiteral("winCheckbox"));
        else if (lines == Lines::BothClubs)
            recordPitching(QStringLiteral("Eli Vance"), {"8", "7", "2", "3", "5", "5", "0", "0", "0", "0", "0"},
                           QStringLiteral("lossCheckbox"));
        else
            recordHitting({"1", "2", "1", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0"});
        Alerts::setScripted(true);
        ASSERT_TRUE(asked) << "no question was asked";
    }

    // The store as a copy written now holds it, by the snapshot's own path: the file's name.
    QString snapshotNow(Snapshot snapshot) {
        ManagedObjectContext* context = delegate->managedObjectContext();
        switch (snapshot) {
        case Snapshot::RecoveryAfterAPause:
            EXPECT_TRUE(QTest::qWaitFor([context] { return context->recoveryIsCurrent(); }, 10000));
            EXPECT_TRUE(context->waitForRecovery(30s));
            // Where a page saved every change itself (Edit Games saves a delete), the store file is the copy.
            if (!context->hasChanges()) {
                context->waitForSaves();
                return delegate->storeStack().storeFile();
            }
            return recoveryFile();
        case Snapshot::SessionsSave:
            delegate->commitSessionData(false);
            return delegate->storeStack().storeFile();
        case Snapshot::ExitPath:
            delegate->bringRecoveryUpToDate(30s);
            return recoveryFile();
        case Snapshot::RestoreOfAnUnsettledFile:
            // A file of an earlier program, written with the page's games unsettled; where the page saved
            // every change itself, the store file as it saved it.
            if (!context->hasChanges()) {
                context->waitForSaves();
                return delegate->storeStack().storeFile();
            }
            EXPECT_TRUE(context->writeRecoveryOfLastSave());
            EXPECT_TRUE(context->waitForRecovery(30s));
            return recoveryFile();
        }
        return {};
    }

    // The recovery file this store has now, written whole.
    QString recoveryFile() const { return recoveryFileOf(delegate->storeStack().storeFile()); }
    static QString recoveryFileOf(const QString& store) {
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
    ManagedObjectPtr gameOneIn(ManagedObjectContext& context) const {
        for (const ManagedObjectPtr& game :
             context.fetch(FetchRequest(QStringLiteral("Game"))
                               .where(keyEquals(QStringLiteral("season_id"), clubs.league.season->ID))))
            if (game->intValue(QStringLiteral("game_number")) == 1)
                return game;
        return nullptr;
    }
    ManagedObjectPtr gameOne(const QString& file) const {
        for (const ManagedObjectPtr& game : fileReading.rowsInFile(file, QStringLiteral("Game"),
                                                                   QStringLiteral("season_id"),
                                                                   clubs.league.season->ID))
            if (game->intValue(QStringLiteral("game_number")) == 1)
                return game;
        return nullptr;
    }

    // The store, settings and rescue folders below `root`, as a process started over it has them.
    void useFoldersUnder(const QString& root) const {
        for (const char* folder : {"data", "state", "home", "var-tmp"})
            QDir(root).mkpath(QString::fromLatin1(folder));
        qputenv("XDG_DATA_HOME", (root + QStringLiteral("/data")).toUtf8());
        qputenv("XDG_STATE_HOME", (root + QStringLiteral("/state")).toUtf8());
        qputenv("HOME", (root + QStringLiteral("/home")).toUtf8());
        qputenv("QUORVANTELL_MACHINE_RESCUE_BASE", (root + QStringLiteral("/var-tmp")).toUtf8());
    }
    void useOwnFolders() const {
        qputenv("XDG_DATA_HOME", dataHome.path().toUtf8());
        qputenv("XDG_STATE_HOME", stateHome.path().toUtf8());
        qputenv("HOME", ownHome);
        qputenv("QUORVANTELL_MACHINE_RESCUE_BASE", ownMachineBase);
    }
    // The window and its delegate gone, and the app-wide lists with them, as at a process's end.
    void closeWindow() {
        fileReading.closeFileContexts();
        window.reset();
        delegate.reset();
        resetAppState();
        appDelegate = nullptr;
        managedContext = nullptr;
    }

    QTemporaryDir stateHome;
    const QByteArray ownHome = qgetenv("HOME");
    const QByteArray ownMachineBase = qgetenv("QUORVANTELL_MACHINE_RESCUE_BASE");
    TwoClubs clubs;
    StoreFileReading fileReading;
};

class RecoverySettlesPage : public PageCopies, public testing::WithParamInterface<SnapshotCase> {};

} // namespace

TEST_P(RecoverySettlesPage, HoldsTheGamesAsLeavingThePageWould) {
    const SnapshotCase& c = GetParam();
    const bool pauses = c.snapshot == Snapshot::RecoveryAfterAPause;
    // Only the pause's case lets the timer write; with a question open, only once it is asked.
    ASSERT_NO_FATAL_FAILURE(startOverTheLeague(pauses && c.question == Question::None ? 100ms : 1h));
    ASSERT_NO_FATAL_FAILURE(recordLines(c.lines));
    ManagedObjectContext* context = delegate->managedObjectContext();
    Page* const entry = page();
    QString snapshot;
    QLineEdit* field = nullptr;
    if (c.question == Question::Open) {
        ASSERT_NO_FATAL_FAILURE(askToRecordTheLastLineAgain(c.lines, [&] {
            if (pauses)
                delegate->setRecoveryTiming(100ms, 1h, 20ms);
            snapshot = snapshotNow(c.snapshot);
        }));
        // The exit path settles the page in place: the process ends right after it, no action going on.
        if (c.snapshot != Snapshot::ExitPath) {
            EXPECT_FALSE(changedGameIDs.isEmpty()) << "the page's own marks stay for it to settle";
        }
    } else if (c.lines != Lines::DeleteLastLine) {
        // The user goes on typing the next line: the settling must leave it as it is.
        if (c.lines == Lines::PitchingWin)
            choose(QStringLiteral("pitchersPopup"), QStringLiteral("Cy Hollis"));
        else if (c.lines == Lines::BothClubs)
            choose(QStringLiteral("pitchersPopup"), QStringLiteral("Eli Vance"));
        else
            choose(QStringLiteral("hittersPopup"), QStringLiteral("Ada Quill"));
        field = page()->findChild<QLineEdit*>(QStringLiteral("TextField1"));
        ASSERT_NE(field, nullptr);
        ASSERT_TRUE(field->isEnabled());
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, QStringLiteral("7"));
        snapshot = snapshotNow(c.snapshot);
    } else {
        snapshot = snapshotNow(c.snapshot);
    }
    ASSERT_FALSE(snapshot.isEmpty());
    QStringList written;
    if (c.snapshot == Snapshot::RestoreOfAnUnsettledFile) {
        // What a Restore of that file takes: its games settled by their lines.
        const std::unique_ptr<ManagedObjectContext> restored = StoreFileReading::open(snapshot);
        ASSERT_NE(restored, nullptr);
        ASSERT_GE(settleGamesDisagreeingWithTheirLines(*restored), 0);
        written = resultOf(gameOneIn(*restored));
    } else {
        written = resultOf(gameOne(snapshot));
    }
    if (field != nullptr) {
        EXPECT_EQ(field->text(), QStringLiteral("7"));
        EXPECT_TRUE(field->hasFocus());
    }
    EXPECT_EQ(page(), entry) << "the page stays shown";
    if (pauses && c.question == Question::None) {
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
    // Edit Games saves a delete itself, the game left without lines holding no result until the page is
    // left: no recovery file is needed after the pause, and the store file contradicts no line. A Restore
    // leaves such a game as it stands: without lines or result it contradicts nothing, and a game made
    // before its lines looks the same.
    const QStringList unplayed{QStringLiteral("Undefined"), QStringLiteral("Undefined"), QStringLiteral("Undefined"),
                               QStringLiteral("Undefined"), QStringLiteral("0"),         QStringLiteral("0"),
                               QStringLiteral("0"),         QStringLiteral("0")};
    if (c.lines == Lines::DeleteLastLine && (pauses || c.snapshot == Snapshot::RestoreOfAnUnsettledFile) &&
        written == unplayed)
        written = left;
    EXPECT_EQ(written, left);
    // A Restore's settling finds nothing to change in games the page settled.
    EXPECT_EQ(settleGamesDisagreeingWithTheirLines(*context), 0);
}

// Every kind of lines × every copy × a question open or not.
std::vector<SnapshotCase> snapshotCases() {
    const std::pair<Lines, const char*> lines[] = {{Lines::Record, "record"},
                                                   {Lines::RecordAnother, "recordAnother"},
                                                   {Lines::PitchingWin, "win"},
                                                   {Lines::BothClubs, "bothClubs"},
                                                   {Lines::DeleteLastLine, "deleteAGamesLastLine"}};
    const std::pair<Snapshot, const char*> snapshots[] = {{Snapshot::RecoveryAfterAPause, "InTheRecoveryFile"},
                                                          {Snapshot::SessionsSave, "InTheSessionsSave"},
                                                          {Snapshot::ExitPath, "AtTheExitPath"},
                                                          {Snapshot::RestoreOfAnUnsettledFile, "RestoredFromAnUnsettledFile"}};
    std::vector<SnapshotCase> cases;
    for (const auto& [kind, linesName] : lines)
        for (const auto& [snapshot, snapshotName] : snapshots)
            for (const Question question : {Question::None, Question::Open}) {
                // The Edit Games page asks nothing of a line recorded again.
                if (kind == Lines::DeleteLastLine && question == Question::Open)
                    continue;
                cases.push_back({std::string(linesName) + snapshotName +
                                     (question == Question::Open ? "WithAQuestionOpen" : ""),
                                 kind, snapshot, question});
            }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Snapshots, RecoverySettlesPage, testing::ValuesIn(snapshotCases()),
                         [](const testing::TestParamInfo<SnapshotCase>& info) { return info.param.name; });

// ---- the end through exit() ----------------------------------------------------------------------

namespace {

// Set in the process a test starts to end through exit(): the folder its store and rescue folders are in.
constexpr char ExitingChildRoot[] = "QV_TEST_END_THROUGH_EXIT_ROOT";
// A sanitized build writing and reading a store.
constexpr int ChildWait = 180 * 1000;

// What the end through exit() destroys, made once the snapshot is armed: each says so on standard error as
// it goes, so that the test sees the snapshot ran before any of it was destroyed.
struct SaysWhenDestroyed {
    const char* words;
    ~SaysWhenDestroyed() { std::fputs(words, stderr); }
};
constexpr char ThreadLocalDestroyed[] = "[a thread_local object destroyed]\n";
constexpr char FunctionStaticDestroyed[] = "[a function static destroyed]\n";
constexpr char SnapshotWritten[] = "its unsaved changes go to its recovery file";

struct ExitCase {
    const char* name;
    Lines lines;
    Question question;
};

class EndThroughExit : public PageCopies, public testing::WithParamInterface<ExitCase> {
protected:
    // In the process the test started: lines recorded on the Entry page (or a game's last line deleted on
    // Edit Games), the page holding their game unsettled (and asking "Record another?", with the question
    // open), when the window's loop calls
    // exit(1), as Qt's display and session-manager error handlers do.
    void endThroughExit(const ExitCase& c, const QString& root) {
        // The league the test stored there, its records' IDs the test's own.
        useFoldersUnder(root);
        ASSERT_NO_FATAL_FAILURE(startOverTheStore(1h));
        ASSERT_NO_FATAL_FAILURE(recordLines(c.lines));
        keepChangesAtExit(delegate.get());
        thread_local const SaysWhenDestroyed threadLocal{ThreadLocalDestroyed};
        static const SaysWhenDestroyed functionStatic{FunctionStaticDestroyed};
        (void)threadLocal;
        (void)functionStatic;
        if (c.question == Question::Open) {
            askToRecordTheLastLineAgain(c.lines, [] { std::exit(1); });
        } else {
            QTimer::singleShot(0, [] { std::exit(1); });
            QTest::qWait(ChildWait);
        }
        ADD_FAILURE() << "exit() returned";
    }
};

} // namespace

// The process ends with its status, never by a signal (a sanitizer's report on a use of what exit()
// destroyed aborts it), the recovery file holds the page's work settled as leaving the page writes it,
// and the next start offers it back.
TEST_P(EndThroughExit, KeepsThePagesWorkSettledForTheNextStart) {
    const ExitCase& c = GetParam();
    if (const QString root = qEnvironmentVariable(ExitingChildRoot); !root.isEmpty()) {
        endThroughExit(c, root);
        return;
    }
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    ASSERT_TRUE(QDir(root.path()).mkpath(QStringLiteral("tmp")));
    // The league stored for the child, with this process's IDs.
    useFoldersUnder(root.path());
    ASSERT_NO_FATAL_FAILURE(storeTheLeague());
    useOwnFolders();
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(ExitingChildRoot), root.path());
    // The child runs this one test, whatever shard this process is.
    for (const char* sharding : {"GTEST_TOTAL_SHARDS", "GTEST_SHARD_INDEX", "GTEST_SHARD_STATUS_FILE"})
        environment.remove(QString::fromLatin1(sharding));
    // The child's own temporary folders, which its exit() leaves, go with the test's.
    environment.insert(QStringLiteral("TMPDIR"), root.filePath(QStringLiteral("tmp")));
    child.setProcessEnvironment(environment);
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=%1.%2")
                     .arg(QString::fromLatin1(test->test_suite_name()), QString::fromLatin1(test->name()))});
    ASSERT_TRUE(child.waitForFinished(ChildWait));
    const QByteArray errors = child.readAllStandardError();
    const QByteArray said = child.readAllStandardOutput() + errors;
    ASSERT_EQ(child.exitStatus(), QProcess::NormalExit) << said.toStdString();
    EXPECT_EQ(child.exitCode(), 1) << said.toStdString();
    // The snapshot ran before exit() destroyed anything.
    const qsizetype written = errors.indexOf(SnapshotWritten);
    ASSERT_GE(written, 0) << said.toStdString();
    for (const char* destroyed : {ThreadLocalDestroyed, FunctionStaticDestroyed}) {
        const qsizetype at = errors.indexOf(destroyed);
        EXPECT_GT(at, written) << destroyed << said.toStdString();
    }

    // What leaving the page writes, in the test's own folders.
    ASSERT_NO_FATAL_FAILURE(startOverTheLeague(1h));
    ASSERT_NO_FATAL_FAILURE(recordLines(c.lines));
    go("settingsButton");
    delegate->managedObjectContext()->waitForSaves();
    const QStringList left = resultOf(gameOne(delegate->storeStack().storeFile()));
    closeWindow();

    useFoldersUnder(root.path());
    const QString store = StoreStack::storeFolder() + QLatin1Char('/') + StoreStack::storeFileName();
    const QString recovery = recoveryFileOf(store);
    ASSERT_FALSE(recovery.isEmpty()) << said.toStdString();
    EXPECT_EQ(resultOf(gameOne(recovery)), left);

    // The next start offers it; Restore gives the work back.
    Alerts::clearScript();
    Alerts::primeAnswer(0); // Restore
    delegate = std::make_unique<AppDelegate>();
    window = std::make_unique<MainWindow>(*delegate);
    window->show();
    delegate->applicationDidFinishLaunching();
    ASSERT_TRUE(QTest::qWaitFor([this] { return window->isStoreReady(); }, ChildWait));
    const auto offered = std::find_if(Alerts::shown().begin(), Alerts::shown().end(), [](const auto& shown) {
        return shown.question.buttons.contains(QStringLiteral("Restore"));
    });
    ASSERT_NE(offered, Alerts::shown().end()) << "the next start offered nothing";
    EXPECT_EQ(resultOf(gameOneIn(*delegate->managedObjectContext())), left);
    delegate->managedObjectContext()->waitForSaves();
    closeWindow();
    useOwnFolders();
}

INSTANTIATE_TEST_SUITE_P(
    Ends, EndThroughExit,
    testing::Values(ExitCase{"record", Lines::Record, Question::None},
                    ExitCase{"recordAnotherAsked", Lines::RecordAnother, Question::Open},
                    ExitCase{"win", Lines::PitchingWin, Question::None},
                    ExitCase{"winAsked", Lines::PitchingWin, Question::Open},
                    ExitCase{"bothClubsAsked", Lines::BothClubs, Question::Open},
                    ExitCase{"deleteAGamesLastLineOnEditGames", Lines::DeleteLastLine, Question::None}),
    [](const testing::TestParamInfo<ExitCase>& info) { return std::string(info.param.name); });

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

class ScheduleEditsKept : public PageCopies, public testing::WithParamInterface<ScheduleEditCase> {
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
