#include "AppDelegate.h"
#include "Alerts.h"
#include "FileKind.h"
#include "FileReplacement.h"
#include "GameDate.h"
#include "GameRows.h"
#include "LineRows.h"
#include "MainWindow.h"
#include "MenuViewController.h"
#include "Page.h"
#include "RecoveryWriteTries.h"
#include "ResolvedPath.h"
#include "SilentFolder.h"
#include "StoreLocation.h"
#include "SystemCalls.h"
#include "UserDefaults.h"
#include "View/ModalAlerts.h"

#include <QAction>
#include <QElapsedTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <functional>
#include <future>
#include <gtest/gtest.h>
#include <iostream>
#include <sstream>
#include <fcntl.h>
#include <sys/file.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <thread>

namespace {

class AppDelegateTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dataHome.isValid());
        ASSERT_TRUE(stateHome.isValid());
        qputenv("XDG_DATA_HOME", dataHome.path().toUtf8());
        qputenv("XDG_STATE_HOME", stateHome.path().toUtf8());
        StoreStack::setMachineRescueBase(stateHome.filePath(QStringLiteral("var-tmp")));
        // The home's rescue folder too is the test's own: a file an earlier test left there, or wrote late
        // from a folder's try it left, must not be found by this one.
        ASSERT_TRUE(QDir().mkpath(stateHome.filePath(QStringLiteral("home"))));
        qputenv("HOME", stateHome.filePath(QStringLiteral("home")).toUtf8());
        resetAppState();
        appDelegate = nullptr;
        managedContext = nullptr;
        Alerts::setScripted(true);
        Alerts::clearScript();
        delegate = std::make_unique<AppDelegate>();
    }
    void TearDown() override {
        delegate.reset();
        appDelegate = nullptr;
        managedContext = nullptr;
        resetAppState();
        qputenv("HOME", processHome);
    }

    void addPendingSeason() {
        auto row = delegate->managedObjectContext()->insertNewObject(QStringLiteral("Season"));
        row->setValue(QStringLiteral("id"), QStringLiteral("S1"));
    }
    QString storeFile() const {
        return delegate->storeStack().applicationDocumentsDirectory() +
               QStringLiteral("/Quorvantell.storedata");
    }

    const QByteArray processHome = qgetenv("HOME");
    QTemporaryDir dataHome;
    QTemporaryDir stateHome;
    std::unique_ptr<AppDelegate> delegate;
};

} // namespace

TEST_F(AppDelegateTest, QuitWithoutChangesQuitsAtOnceEvenBeforeTheStoreWasSetUp) {
    EXPECT_EQ(delegate->applicationShouldTerminate(), AppDelegate::TerminateNow);
    EXPECT_TRUE(Alerts::shown().isEmpty());
    EXPECT_TRUE(QFileInfo(delegate->storeStack().applicationDocumentsDirectory()).isDir());
}

TEST_F(AppDelegateTest, QuitSavesPendingChanges) {
    addPendingSeason();
    EXPECT_EQ(delegate->applicationShouldTerminate(), AppDelegate::TerminateNow);
    EXPECT_TRUE(QFileInfo::exists(storeFile()));
    EXPECT_TRUE(Alerts::shown().isEmpty());
}

struct FailedQuitCase {
    int answer;
    AppDelegate::TerminateReply reply;
};

class FailedSaveAtQuit : public AppDelegateTest, public testing::WithParamInterface<FailedQuitCase> {};

// One question, which says why the save failed and which file it is.
TEST_P(FailedSaveAtQuit, AsksOnceWithTheReason) {
    addPendingSeason();
    delegate->managedObjectContext()->failNextSaves(1);
    Alerts::primeAnswer(GetParam().answer);
    EXPECT_EQ(delegate->applicationShouldTerminate(), GetParam().reply);
    ASSERT_EQ(Alerts::shown().size(), 1);
    const auto& question = Alerts::shown()[0].question;
    EXPECT_EQ(question.message, QStringLiteral("Could not save changes while quitting. Quit anyway?"));
    EXPECT_EQ(
        question.informative,
        QStringLiteral("Quitting now will lose any changes you have made since the last successful save\n\n"
                       "The save failed.\na test asked for this failure\n") +
            storeFile());
    EXPECT_EQ(question.buttons, (QStringList{QStringLiteral("Quit anyway"), QStringLiteral("Cancel")}));
    // Either way nothing was written, and the changes are still there for a later save.
    EXPECT_FALSE(QFileInfo::exists(storeFile()));
    EXPECT_TRUE(delegate->managedObjectContext()->hasChanges());
}

INSTANTIATE_TEST_SUITE_P(Answers, FailedSaveAtQuit,
                         testing::Values(FailedQuitCase{0, AppDelegate::TerminateNow},
                                         FailedQuitCase{1, AppDelegate::TerminateCancel},
                                         FailedQuitCase{-1, AppDelegate::TerminateCancel}));

// Quitting while a save is being written waits for it; when its writing fails, the quit saves
// again, and only a second failure asks: one question, the save's own report folded into it.
TEST_F(AppDelegateTest, QuitDuringAFailingSaveAsksOnceWithTheReason) {
    delegate->myDatabase.SetupMyDatabase();
    addPendingSeason();
    ManagedObjectContext* context = delegate->managedObjectContext();
    context->failNextWrites(2);
    globalDatabase.SaveMyDatabase();
    Alerts::primeAnswer(1);
    EXPECT_EQ(delegate->applicationShouldTerminate(), AppDelegate::TerminateCancel);
    ASSERT_EQ(Alerts::shown().size(), 1);
    EXPECT_EQ(Alerts::shown()[0].question.message,
              QStringLiteral("Could not save changes while quitting. Quit anyway?"));
    EXPECT_TRUE(Alerts::shown()[0].question.informative.endsWith(
        QStringLiteral("The save failed.\na test asked for this failure\n") + storeFile()));
    EXPECT_TRUE(context->hasChanges());

    ASSERT_TRUE(context->saveInBackground({}));
    EXPECT_EQ(delegate->applicationShouldTerminate(), AppDelegate::TerminateNow);
    EXPECT_TRUE(QFileInfo::exists(storeFile()));
    EXPECT_FALSE(context->hasChanges());
}

TEST_F(AppDelegateTest, CancelledQuitLeavesChangesForALaterSave) {
    addPendingSeason();
    delegate->managedObjectContext()->failNextSaves(1);
    Alerts::primeAnswer(1);
    ASSERT_EQ(delegate->applicationShouldTerminate(), AppDelegate::TerminateCancel);
    delegate->saveAction();
    delegate->managedObjectContext()->waitForSaves();
    EXPECT_TRUE(QFileInfo::exists(storeFile()));
    EXPECT_FALSE(delegate->managedObjectContext()->hasChanges());
}

// Whether the save fails before anything is written or while the store's thread writes it, the
// user is told the reason and the file, and that the changes stay for the next save, as a page's own
// save tells it; they do stay.
TEST_F(AppDelegateTest, SaveActionReportsAFailureAndKeepsChanges) {
    for (const bool failWhileWriting : {false, true}) {
        SCOPED_TRACE(failWhileWriting ? "writing" : "taking");
        Alerts::clearScript();
        addPendingSeason();
        ManagedObjectContext* context = delegate->managedObjectContext();
        if (failWhileWriting)
            context->failNextWrites(1);
        else
            context->failNextSaves(1);
        delegate->saveAction();
        context->waitForSaves();
        ASSERT_EQ(Alerts::shown().size(), 1);
        EXPECT_EQ(Alerts::shown()[0].kind, QStringLiteral("error"));
        EXPECT_EQ(Alerts::shown()[0].question.message, QStringLiteral("Could not save your changes."));
        EXPECT_TRUE(Alerts::shown()[0].question.informative.endsWith(
            QStringLiteral(" failed. This copy keeps them, and its next save that succeeds writes them.\n"
                           "a test asked for this failure\n") +
            storeFile()))
            << Alerts::shown()[0].question.informative.toStdString();
        EXPECT_TRUE(context->hasChanges());
    }
}

// Told to end by a signal, the quit asks nothing: a failed save ends the program with status 1,
// the old file kept; a save that succeeds ends it normally.
struct SilentQuitCase {
    const char* name;
    int failingSaves;
    int exitStatus;
    bool fileWritten;
};

// Puts back the prompts installed when it was made: a quit told to end by a signal installs its own.
class KeptPrompts {
public:
    KeptPrompts() = default;
    ~KeptPrompts() { UserPrompts::install(m_prompts); }
    KeptPrompts(const KeptPrompts&) = delete;
    KeptPrompts& operator=(const KeptPrompts&) = delete;

private:
    UserPrompts* m_prompts = UserPrompts::installed();
};

class SilentQuit : public AppDelegateTest, public testing::WithParamInterface<SilentQuitCase> {
protected:
    const KeptPrompts prompts;
};

TEST_P(SilentQuit, NeverAsks) {
    addPendingSeason();
    delegate->managedObjectContext()->failNextWrites(GetParam().failingSaves);
    ASSERT_TRUE(delegate->managedObjectContext()->saveInBackground({}));
    delegate->quitWithoutQuestions();
    EXPECT_EQ(delegate->applicationShouldTerminate(), AppDelegate::TerminateNow);
    EXPECT_EQ(delegate->exitStatus(), GetParam().exitStatus);
    EXPECT_TRUE(Alerts::shown().isEmpty());
    EXPECT_EQ(QFileInfo::exists(storeFile()), GetParam().fileWritten);
}

INSTANTIATE_TEST_SUITE_P(Saves, SilentQuit,
                         testing::Values(SilentQuitCase{"saved", 0, 0, true},
                                         SilentQuitCase{"savedOnTheSecondTry", 1, 0, true},
                                         SilentQuitCase{"failed", 2, 1, false}),
                         [](const testing::TestParamInfo<SilentQuitCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(AppDelegateTest, WindowHasTheSplitViewAndSavesWithCtrlS) {
    MainWindow window(*delegate);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_EQ(window.splitView()->count(), 2);
    addPendingSeason();
    QTest::keyClick(&window, Qt::Key_S, Qt::ControlModifier);
    // The store is written on its own thread; the window is free meanwhile.
    QTRY_VERIFY(QFileInfo::exists(storeFile()));
    EXPECT_FALSE(delegate->managedObjectContext()->hasChanges());
}

TEST_F(AppDelegateTest, ClosingTheWindowGoesThroughTheQuitDecision) {
    MainWindow window(*delegate);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    addPendingSeason();
    delegate->managedObjectContext()->failNextSaves(1);
    Alerts::primeAnswer(1); // Cancel
    EXPECT_FALSE(window.close());
    EXPECT_TRUE(window.isVisible());

    EXPECT_TRUE(window.close()); // now the save succeeds
    EXPECT_TRUE(QFileInfo::exists(storeFile()));
}

namespace {

// The program's way in: the window first, then the store opens on its own thread, held by the
// opener's gate until the test has looked at the window.
class LaunchTest : public AppDelegateTest {
protected:
    void SetUp() override {
        AppDelegateTest::SetUp();
        for (const char* flag : {"AddGameID", "FillGame", "AddSeasonID", "AddActive", "ListFormat"})
            UserDefaults::remove(QString::fromLatin1(flag));
        delegate->storeStack().setOpenGate([opening = released.get_future().share()] { opening.wait(); });
    }
    void TearDown() override {
        release();
        window.reset();
        AppDelegateTest::TearDown();
    }

    // Players of an earlier layout, all inactive: the launch upgrade activates and saves them.
    void writeInactivePlayers(int players) {
        QDir().mkpath(delegate->storeStack().applicationDocumentsDirectory());
        StoreError error;
        auto context = ManagedObjectContext::open(loadQuorvantellModel(), storeFile(), &error);
        ASSERT_NE(context, nullptr);
        for (int i = 0; i < players; ++i) {
            auto row = context->insertNewObject(QStringLiteral("Player"));
            row->setValue(QStringLiteral("id"), QStringLiteral("P%1").arg(i));
            row->setValue(QStringLiteral("first_name"), QStringLiteral("First%1").arg(i));
            row->setValue(QStringLiteral("last_name"), QStringLiteral("Last%1").arg(i));
            row->setValue(QStringLiteral("season_id"), QStringLiteral("S1"));
            row->setValue(QStringLiteral("active"), 0);
        }
        ASSERT_TRUE(context->save(&error));
    }
    QByteArray storeBytes() const {
        QFile file(storeFile());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    void launch() {
        window = std::make_unique<MainWindow>(*delegate);
        window->show();
        delegate->applicationDidFinishLaunching();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }
    void release() {
        if (!isReleased) {
            isReleased = true;
            released.set_value();
        }
    }
    QList<QPushButton*> pageButtons() const {
        return window->menuViewController()->findChildren<QPushButton*>(Qt::FindDirectChildrenOnly);
    }
    QLabel* openingLabel() const { return window->findChild<QLabel*>(QStringLiteral("StoreOpeningLabel")); }
    QAction* saveAction() const { return window->findChild<QAction*>(QStringLiteral("SaveAction")); }

    std::promise<void> released;
    bool isReleased = false;
    std::unique_ptr<MainWindow> window;
};

} // namespace

TEST_F(LaunchTest, TheWindowShowsTheStoreSizeWithItsPagesDisabledUntilTheStoreIsOpen) {
    writeInactivePlayers(12000);
    const qint64 bytes = QFileInfo(storeFile()).size();
    ASSERT_GE(bytes, 1'500'000);
    launch();

    EXPECT_TRUE(delegate->isOpeningStore());
    EXPECT_FALSE(window->isStoreReady());
    ASSERT_NE(openingLabel(), nullptr);
    EXPECT_TRUE(openingLabel()->isVisible());
    EXPECT_EQ(openingLabel()->text(), QStringLiteral("Opening %1 MB…").arg((bytes + 500'000) / 1'000'000));
    ASSERT_EQ(pageButtons().size(), 12);
    for (QPushButton* button : pageButtons())
        EXPECT_FALSE(button->isEnabled()) << button->objectName().toStdString();
    EXPECT_FALSE(saveAction()->isEnabled());
    QTest::qWait(300); // the start page's timer turns while the store is held
    EXPECT_EQ(window->menuViewController()->currentPage(), nullptr);
    EXPECT_EQ(managedContext, nullptr);
    if (!qEnvironmentVariableIsEmpty("QV_LAUNCH_SHOT"))
        window->grab().save(qEnvironmentVariable("QV_LAUNCH_SHOT"));

    QSignalSpy ready(window.get(), &MainWindow::storeReady);
    release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return ready.count() == 1; }));
    EXPECT_TRUE(window->isStoreReady());
    for (QPushButton* button : pageButtons())
        EXPECT_TRUE(button->isEnabled()) << button->objectName().toStdString();
    EXPECT_TRUE(saveAction()->isEnabled());
    // Recorded once the upgrade's save is written.
    EXPECT_TRUE(QTest::qWaitFor([] { return UserDefaults::integer(QStringLiteral("AddActive")) == 1; }))
        << "the launch upgrades ran";
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->menuViewController()->currentPage() != nullptr; }));
    EXPECT_FALSE(openingLabel() != nullptr && openingLabel()->isVisible());

    // The context came from the worker: a save in the background reports back here.
    bool reported = false;
    auto row = delegate->managedObjectContext()->insertNewObject(QStringLiteral("Season"));
    row->setValue(QStringLiteral("id"), QStringLiteral("S9"));
    ASSERT_TRUE(
        delegate->managedObjectContext()->saveInBackground([&](const StoreError&) { reported = true; }));
    EXPECT_TRUE(QTest::qWaitFor([&] { return reported; }));
}

TEST_F(LaunchTest, WithoutAStoreFileTheWindowSaysItOpensTheStore) {
    launch();
    EXPECT_EQ(openingLabel()->text(), QStringLiteral("Opening the store…"));
    release();
    EXPECT_TRUE(QTest::qWaitFor([&] { return window->isStoreReady(); }));
}

TEST_F(LaunchTest, ClosingTheWindowWhileTheStoreOpensQuitsWithoutWritingOrUpgrading) {
    writeInactivePlayers(50);
    const QByteArray before = storeBytes();
    launch();
    release();
    EXPECT_TRUE(window->close());
    QCoreApplication::processEvents(); // the worker's hand-over, had it not been dropped

    EXPECT_FALSE(window->isStoreReady());
    EXPECT_EQ(managedContext, nullptr);
    EXPECT_FALSE(UserDefaults::contains(QStringLiteral("AddActive")));
    EXPECT_TRUE(storeBytes() == before) << "the store was written";
    EXPECT_EQ(delegate->applicationShouldTerminate(), AppDelegate::TerminateNow);
}

// The reader may be blocked in the system for good: closing the window while it reads (held here
// at its gate) does not wait for it. The window closes at once and the stack tells that a reader
// was left behind, so that the program ends without waiting for it either; what the reader read
// once it goes on is dropped unseen.
TEST_F(LaunchTest, ClosingTheWindowWhileTheReaderIsHeldDoesNotWaitForIt) {
    writeInactivePlayers(50);
    const QByteArray before = storeBytes();
    launch();
    EXPECT_TRUE(window->close());
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(delegate->storeStack().leftAReaderBehind());

    release();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !delegate->storeStack().leftAReaderBehind(); }));
    QCoreApplication::processEvents(); // the worker's hand-over, had it sent one
    EXPECT_FALSE(window->isStoreReady());
    EXPECT_EQ(managedContext, nullptr);
    EXPECT_FALSE(UserDefaults::contains(QStringLiteral("AddActive")));
    EXPECT_TRUE(storeBytes() == before) << "the store was written";
}

namespace {

// What the code under test writes to std::cerr while this lives.
class CapturedConsole {
public:
    CapturedConsole() : m_previous(std::cerr.rdbuf(m_text.rdbuf())) {}
    ~CapturedConsole() { std::cerr.rdbuf(m_previous); }
    CapturedConsole(const CapturedConsole&) = delete;
    CapturedConsole& operator=(const CapturedConsole&) = delete;
    QString text() const { return QString::fromStdString(m_text.str()); }

private:
    std::ostringstream m_text;
    std::streambuf* m_previous;
};

struct SavedBesideCase {
    const char* name;
    bool storeFile;          // false: there is none (the user moved it aside)
    QStringList savedBeside; // what the start must name, in this order
};

// Names a save could have left in the store's folder that are no file saved beside the store file.
const QStringList NearMisses{QStringLiteral("Quorvantell.storedata.bak"),
                             QStringLiteral("Quorvantell.storedata.being-saved-0123456789abcdef"),
                             QStringLiteral("Quorvantell.storedata.saved-beside-"),
                             QStringLiteral("Other.storedata.saved-beside-2026-03-04-050607")};
const QString BesideNamedFolder = QStringLiteral("Quorvantell.storedata.saved-beside-2026-03-04-050608");

class SavedBesideAtLaunch : public LaunchTest, public testing::WithParamInterface<SavedBesideCase> {};

} // namespace

// A start names the files saves left beside the store file, by this copy or another, once the store is
// open: exactly those the folder holds, in one line on standard error and in one information alert
// with one OK, which changes nothing; the launch goes on. With none, nothing is said.
TEST_P(SavedBesideAtLaunch, NamesExactlyTheFilesSavedBesideTheStoreFile) {
    if (GetParam().storeFile)
        writeInactivePlayers(3);
    const QDir folder(delegate->storeStack().applicationDocumentsDirectory());
    ASSERT_TRUE(folder.mkpath(BesideNamedFolder));
    for (const QString& name : NearMisses + GetParam().savedBeside) {
        QFile file(folder.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("<database/>");
    }
    const QStringList& savedBeside = GetParam().savedBeside;

    const CapturedConsole console;
    launch();
    release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->isStoreReady(); }));
    EXPECT_TRUE(QTest::qWaitFor([&] { return window->menuViewController()->currentPage() != nullptr; }))
        << "the launch went on";

    if (savedBeside.isEmpty()) {
        EXPECT_TRUE(Alerts::shown().isEmpty());
        EXPECT_EQ(console.text(), QString());
        return;
    }
    ASSERT_EQ(Alerts::shown().size(), 1);
    const Alerts::Question& notice = Alerts::shown()[0].question;
    EXPECT_EQ(Alerts::shown()[0].kind, QStringLiteral("ask"));
    EXPECT_EQ(notice.icon, Alerts::Icon::Information);
    EXPECT_EQ(notice.buttons, QStringList{QStringLiteral("OK")});
    EXPECT_EQ(notice.message, savedBeside.size() == 1
                                  ? QStringLiteral("Quorvantell found a file saved beside its store file.")
                                  : QStringLiteral("Quorvantell found %1 files saved beside its store file.")
                                        .arg(savedBeside.size()));
    // The folder, the files by name one to a line, then what they hold and what to do.
    const QString where = QStringLiteral("In the folder %1:").arg(folder.path());
    EXPECT_EQ(notice.informative.section(QStringLiteral("\n\n"), 0, 0),
              where + QLatin1Char('\n') + savedBeside.join(QLatin1Char('\n')));
    // Which store it opened: a new one where the store file was moved aside.
    EXPECT_TRUE(notice.informative.contains(
        GetParam().storeFile
            ? QStringLiteral(" Quorvantell opened Quorvantell.storedata, in that folder. ")
            : QStringLiteral(
                  " There was no Quorvantell.storedata in that folder, so Quorvantell opened a new, "
                  "empty store. ")))
        << notice.informative.toStdString();
    EXPECT_TRUE(notice.informative.contains(QStringLiteral(
        "move Quorvantell.storedata aside (to a new name or another folder, never over another "
        "file), then rename ")));
    EXPECT_TRUE(notice.informative.endsWith(QStringLiteral(" moved or removed from that folder.")));

    const QString line = console.text();
    EXPECT_EQ(line.count(QLatin1Char('\n')), 1) << line.toStdString();
    EXPECT_TRUE(line.startsWith(notice.message + QLatin1Char(' ') + where + QLatin1Char(' ') +
                                savedBeside.join(QStringLiteral(", ")) + QStringLiteral(". ")))
        << line.toStdString();
    const QString alertWords = notice.informative.section(QStringLiteral("\n\n"), 1)
                                   .replace(QStringLiteral("\n\n"), QStringLiteral(" "));
    EXPECT_TRUE(line.endsWith(alertWords + QLatin1Char('\n'))) << "the same words as the alert";
}

INSTANTIATE_TEST_SUITE_P(
    Folders, SavedBesideAtLaunch,
    testing::Values(
        SavedBesideCase{"none", true, {}},
        SavedBesideCase{"two",
                        true,
                        {QStringLiteral("Quorvantell.storedata.saved-beside-2026-03-04-050607"),
                         QStringLiteral("Quorvantell.storedata.saved-beside-2026-03-04-050607-1")}},
        SavedBesideCase{"oneWithTheStoreFileMovedAside",
                        false,
                        {QStringLiteral("Quorvantell.storedata.saved-beside-2026-03-04-050607")}}),
    [](const testing::TestParamInfo<SavedBesideCase>& info) { return std::string(info.param.name); });

namespace {

// The settings key that remembers the store files that held a store.
const QString StoreFilesOpened = QStringLiteral("StoreFilesOpened");

QStringList rememberedStoreFiles() {
    return UserDefaults::object(StoreFilesOpened).toStringList();
}

// What a real message box showed, and where its focus was, once shown: grabbed to a PNG in the folder
// QV_ALERT_SHOTS names, when it names one, then answered by Return.
struct RealAlert {
    QStringList buttons;
    QString defaultButton;
    QString focusedButton;
    QString text;
    QStringList tabbedTo; // the button with the focus after each Tab
};

QString focusedButtonOf(const QMessageBox* box) {
    const auto* focused = qobject_cast<const QAbstractButton*>(box->focusWidget());
    return focused ? focused->text() : QString();
}

// tabs: Tab is pressed that many times before the Return, once the alert was grabbed.
void answerTheNextRealAlert(RealAlert* seen, const QString& shotName, int tabs = 0) {
    whenMessageBoxShown([seen, shotName, tabs](QMessageBox* box) {
        // The alert takes the focus once the platform activates it.
        if (!QTest::qWaitFor([box] { return box->focusWidget() != nullptr; }))
            ADD_FAILURE() << "the alert took no focus";
        for (QAbstractButton* button : box->buttons()) {
            seen->buttons << button->text();
            if (const auto* push = qobject_cast<const QPushButton*>(button); push && push->isDefault())
                seen->defaultButton = push->text();
        }
        seen->focusedButton = focusedButtonOf(box);
        seen->text = box->text();
        if (!qEnvironmentVariableIsEmpty("QV_ALERT_SHOTS"))
            box->grab().save(QDir(qEnvironmentVariable("QV_ALERT_SHOTS")).filePath(shotName + ".png"));
        for (int tab = 0; tab < tabs; ++tab) {
            QTest::keyClick(box->focusWidget(), Qt::Key_Tab);
            seen->tabbedTo << focusedButtonOf(box);
        }
        QTest::keyClick(box, Qt::Key_Return);
    });
}

// The one button, OK, is the default and has the focus: nothing else in the alert can take a Return.
void expectOnlyOKFocused(const RealAlert& alert) {
    EXPECT_EQ(alert.buttons.join(' ').toStdString(), "OK");
    EXPECT_EQ(alert.defaultButton.toStdString(), "OK");
    EXPECT_EQ(alert.focusedButton.toStdString(), "OK");
}

// What a start tells once its store is open.
enum class StartNotice { SavedBeside, StoreFileMissing };

class RealNotice : public LaunchTest, public testing::WithParamInterface<StartNotice> {};

} // namespace

// Shown for real over the Entry page, whose Return records a line: the alert's one button, OK, is its
// default and has the focus, Return answers it, and the page keeps the window's focus on a control of
// its own, never on a button. The launch goes on.
TEST_P(RealNotice, TakesReturnAndLeavesNoButtonFocused) {
    UserDefaults::setInteger(QStringLiteral("StartPage"), 2); // Entry
    if (GetParam() == StartNotice::SavedBeside) {
        writeInactivePlayers(3);
        QFile beside(storeFile() + QStringLiteral(".saved-beside-2026-03-04-050607"));
        ASSERT_TRUE(beside.open(QIODevice::WriteOnly));
    } else {
        UserDefaults::setObject(StoreFilesOpened, QStringList{storeFile()});
    }
    Alerts::setScripted(false);
    RealAlert alert;
    answerTheNextRealAlert(&alert, GetParam() == StartNotice::SavedBeside
                                       ? QStringLiteral("saved-beside")
                                       : QStringLiteral("store-file-missing"));
    launch();
    release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->menuViewController()->currentPage() != nullptr; }));
    Alerts::setScripted(true);
    expectOnlyOKFocused(alert);
    EXPECT_TRUE(alert.text.startsWith(QStringLiteral("Quorvantell found "))) << alert.text.toStdString();
    EXPECT_EQ(shownMessageBox(), nullptr);
    const Page* page = window->menuViewController()->currentPage();
    EXPECT_EQ(page->objectName(), QStringLiteral("EntryID"));
    const QWidget* focused = window->focusWidget();
    ASSERT_NE(focused, nullptr);
    EXPECT_TRUE(page->isAncestorOf(focused)) << focused->objectName().toStdString();
    EXPECT_EQ(qobject_cast<const QAbstractButton*>(focused), nullptr) << focused->objectName().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Notices, RealNotice,
                         testing::Values(StartNotice::SavedBeside, StartNotice::StoreFileMissing),
                         [](const testing::TestParamInfo<StartNotice>& info) {
                             return std::string(info.param == StartNotice::SavedBeside ? "savedBeside"
                                                                                       : "storeFileMissing");
                         });

namespace {

// Which store files the settings remember before the start.
enum class Remembered { Nothing, ThisStore, AnotherStore };

struct StoreFileMemoryCase {
    const char* name;
    bool storeFile; // false: there is none at the store path
    Remembered remembered;
    bool told; // the start says that the store file it opened before is missing
};

class StoreFileMemoryTest : public LaunchTest {
protected:
    void SetUp() override {
        LaunchTest::SetUp();
        UserDefaults::remove(StoreFilesOpened);
    }
    // A session of the program before this one, on the store file and its rescue folders: nullptr where
    // the store cannot be opened.
    std::unique_ptr<ManagedObjectContext> sessionBefore() {
        QDir().mkpath(delegate->storeStack().applicationDocumentsDirectory());
        StoreError error;
        auto session = ManagedObjectContext::open(loadQuorvantellModel(), storeFile(), &error);
        if (session)
            session->setRescueFolder(StoreStack::rescueFoldersFor(storeFile()), StoreStack::storeFileName());
        return session;
    }
    void launchUntilOpen() {
        launch();
        release();
        ASSERT_TRUE(QTest::qWaitFor([&] { return window->isStoreReady(); }));
        ASSERT_TRUE(QTest::qWaitFor([&] { return window->menuViewController()->currentPage() != nullptr; }))
            << "the launch went on";
    }
    // Every save and recovery write has ended: none uses the system-call table a test replaces or puts back.
    void waitForEveryWrite() {
        delegate->managedObjectContext()->waitForSaves();
        ASSERT_TRUE(delegate->managedObjectContext()->waitForRecovery(std::chrono::minutes(2)));
    }

    // The quit's bound and a recovery write's folder count silence from the last call that returned: a
    // loaded disk's sync must not count as a folder that stopped answering.
    const SyncsReturnAtOnce disk;
};

class StoreFileMemory : public StoreFileMemoryTest,
                        public testing::WithParamInterface<StoreFileMemoryCase> {};

} // namespace

// A start remembers a store file it read; one that later finds no file there (a drive or share not
// mounted over an empty mount point) opens a new, empty store as before, and says so on one line of
// standard error and in one information alert with one OK: the folder and the file, why it may be
// missing, and what to do. Never on a first start, nor for another store's file.
TEST_P(StoreFileMemory, AStartTellsAStoreFileMissingWhereOneWasOpenedBefore) {
    const StoreFileMemoryCase& c = GetParam();
    if (c.storeFile)
        writeInactivePlayers(3);
    else
        QDir().mkpath(delegate->storeStack().applicationDocumentsDirectory());
    const QString anotherStore = dataHome.filePath(QStringLiteral("other/Quorvantell.storedata"));
    if (c.remembered != Remembered::Nothing)
        UserDefaults::setObject(
            StoreFilesOpened,
            QStringList{c.remembered == Remembered::ThisStore ? storeFile() : anotherStore});

    const CapturedConsole console;
    ASSERT_NO_FATAL_FAILURE(launchUntilOpen());

    const bool rememberedAfter = c.storeFile || c.remembered == Remembered::ThisStore;
    EXPECT_EQ(rememberedStoreFiles().count(storeFile()), rememberedAfter ? 1 : 0)
        << rememberedStoreFiles().join(' ').toStdString();
    EXPECT_EQ(rememberedStoreFiles().contains(anotherStore), c.remembered == Remembered::AnotherStore);
    EXPECT_EQ(QFileInfo::exists(storeFile()), c.storeFile) << "a new store is saved only with changes";
    if (!c.told) {
        EXPECT_TRUE(Alerts::shown().isEmpty());
        EXPECT_EQ(console.text(), QString());
        return;
    }
    const QString folder = delegate->storeStack().applicationDocumentsDirectory();
    ASSERT_EQ(Alerts::shown().size(), 1);
    const Alerts::Question& notice = Alerts::shown()[0].question;
    EXPECT_EQ(Alerts::shown()[0].kind, QStringLiteral("ask"));
    EXPECT_EQ(notice.icon, Alerts::Icon::Information);
    EXPECT_EQ(notice.buttons, QStringList{QStringLiteral("OK")});
    EXPECT_EQ(notice.message,
              QStringLiteral("Quorvantell found no store file where it opened one before, so it "
                             "opened a new, empty store."));
    const QStringList paragraphs{
        QStringLiteral(
            "In the folder %1 there is no Quorvantell.storedata, though Quorvantell opened a store "
            "from there before.")
            .arg(folder),
        QStringLiteral(
            "A drive or network share that is not mounted there would explain it, or the file may have "
            "been moved or removed. What you enter now goes into the new, empty store, not into the "
            "store you had."),
        QStringLiteral(
            "To open your store: quit Quorvantell without entering anything, mount the drive or share "
            "(or put the file back in that folder), then start Quorvantell again. To start anew there "
            "instead, go on: this message no longer comes once the new store is saved.")};
    EXPECT_EQ(notice.informative.toStdString(), paragraphs.join(QStringLiteral("\n\n")).toStdString());
    EXPECT_EQ(console.text().toStdString(),
              (notice.message + QLatin1Char(' ') + paragraphs.join(QLatin1Char(' ')) + QLatin1Char('\n'))
                  .toStdString());
}

INSTANTIATE_TEST_SUITE_P(
    Starts, StoreFileMemory,
    testing::Values(StoreFileMemoryCase{"firstStart", false, Remembered::Nothing, false},
                    StoreFileMemoryCase{"fileRead", true, Remembered::Nothing, false},
                    StoreFileMemoryCase{"fileReadAgain", true, Remembered::ThisStore, false},
                    StoreFileMemoryCase{"fileOpenedBeforeIsGone", false, Remembered::ThisStore, true},
                    StoreFileMemoryCase{"anotherStoresFileOpenedBefore", false, Remembered::AnotherStore,
                                        false}),
    [](const testing::TestParamInfo<StoreFileMemoryCase>& info) { return std::string(info.param.name); });

namespace {

class NewStoreAtQuit : public StoreFileMemoryTest, public testing::WithParamInterface<bool> {};

} // namespace

// A store that started without a file is remembered once a save put its file there, at the quit: a
// quit with nothing entered writes no file and remembers nothing, so the next start tells again.
TEST_P(NewStoreAtQuit, RemembersTheStoreFileOnceASavePutItThere) {
    const bool entered = GetParam();
    ASSERT_NO_FATAL_FAILURE(launchUntilOpen());
    if (entered)
        addPendingSeason();
    EXPECT_EQ(delegate->applicationShouldTerminate(), AppDelegate::TerminateNow);
    EXPECT_EQ(QFileInfo::exists(storeFile()), entered);
    EXPECT_EQ(rememberedStoreFiles().contains(storeFile()), entered);
}

INSTANTIATE_TEST_SUITE_P(Entries, NewStoreAtQuit, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "somethingEntered" : "nothingEntered");
                         });

namespace {

struct QuitRescueCase {
    const char* name;
    bool asksQuestions; // false: told to end by a signal
    bool stateHomeInTheStoreFolder;
};

class QuitRescue : public StoreFileMemoryTest, public testing::WithParamInterface<QuitRescueCase> {
protected:
    const KeptPrompts prompts;
};

// The call makes a file in the folder at `folder`.
bool makesAFileIn(int at, const char* name, int flags, const QString& folder) {
    if ((flags & O_CREAT) == 0 && (flags & O_TMPFILE) != O_TMPFILE)
        return false;
    const QString from = at == AT_FDCWD ? QDir::currentPath()
                                        : QFileInfo(QStringLiteral("/proc/self/fd/%1").arg(at)).symLinkTarget();
    const QString place = QDir::cleanPath(QString::fromLocal8Bit(name).startsWith(QLatin1Char('/'))
                                              ? QString::fromLocal8Bit(name)
                                              : from + QLatin1Char('/') + QString::fromLocal8Bit(name));
    return place == folder || QFileInfo(place).absolutePath() == folder;
}

} // namespace

// A quit whose save cannot put the store in its folder at all (a read-only file system: every file made
// there refused) saves the whole store into a file of its own under the state home, or, where the state
// home lies in the store's folder, in the data home beside that folder. It says so, naming that file, on
// standard error and, where it may ask, in an alert, and quits as one that saved (status 0).
TEST_P(QuitRescue, AQuitThatCannotReachTheStoresFolderSavesTheStoreElsewhere) {
    const QuitRescueCase& c = GetParam();
    if (c.stateHomeInTheStoreFolder)
        qputenv("XDG_STATE_HOME", (delegate->storeStack().applicationDocumentsDirectory() + "/state").toUtf8());
    const QString rescueFolder =
        c.stateHomeInTheStoreFolder
            ? dataHome.filePath(QStringLiteral("Wembrit-Software.Quorvantell-rescued"))
            : stateHome.filePath(QStringLiteral("Wembrit-Software.Quorvantell/rescued"));
    ASSERT_NO_FATAL_FAILURE(launchUntilOpen());
    addPendingSeason();
    const QString folder = QFileInfo(delegate->storeStack().applicationDocumentsDirectory()).canonicalFilePath();
    ReplacedSystemCalls calls;
    const SystemCalls beneath = calls.earlier();
    calls->openat = [&](int at, const char* name, int flags, mode_t mode) {
        if (makesAFileIn(at, name, flags, folder)) {
            errno = EROFS;
            return -1;
        }
        return beneath.openat(at, name, flags, mode);
    };
    if (!c.asksQuestions)
        delegate->quitWithoutQuestions();
    const CapturedConsole console;
    EXPECT_EQ(delegate->applicationShouldTerminate(), AppDelegate::TerminateNow);
    EXPECT_EQ(delegate->exitStatus(), 0);

    const QStringList rescued = QDir(rescueFolder).entryList(QDir::Files);
    ASSERT_EQ(rescued.size(), 1) << console.text().toStdString();
    EXPECT_TRUE(rescued.front().startsWith(QStringLiteral("Quorvantell.storedata.rescued-")));
    const QString rescuedFile = QDir(rescueFolder).filePath(rescued.front());
    StoreError error;
    const auto read = ManagedObjectContext::open(loadQuorvantellModel(), rescuedFile, &error);
    ASSERT_NE(read, nullptr) << error.userInfoText().toStdString();
    EXPECT_EQ(read->count(FetchRequest(QStringLiteral("Season"))), 1);
    EXPECT_FALSE(QFileInfo::exists(storeFile()));

    const QString told =
        QStringLiteral("Could not save changes in the store file while quitting, so the whole store was saved to "
                       "a file of its own: ") +
        rescuedFile;
    EXPECT_TRUE(console.text().startsWith(told + QLatin1Char(' '))) << console.text().toStdString();
    EXPECT_TRUE(console.text().contains(systemErrorText(EROFS))) << console.text().toStdString();
    ASSERT_EQ(Alerts::shown().size(), c.asksQuestions ? 1 : 0);
    if (c.asksQuestions) {
        EXPECT_EQ(Alerts::shown()[0].question.message, told);
        EXPECT_EQ(Alerts::shown()[0].question.buttons, QStringList{QStringLiteral("OK")});
    }
}

INSTANTIATE_TEST_SUITE_P(
    Quits, QuitRescue,
    testing::Values(QuitRescueCase{"asking", true, false}, QuitRescueCase{"afterASignal", false, false},
                    QuitRescueCase{"stateHomeInTheStoreFolder", true, true}),
    [](const testing::TestParamInfo<QuitRescueCase>& info) { return std::string(info.param.name); });

// A quit whose save cannot have the folder's turn (another copy's save holds it past the wait) puts the
// whole store beside the store file and says that another copy held the folder, naming both files: not
// that anything changed the store file, which it left as it stands.
TEST_F(StoreFileMemoryTest, AQuitBesideForWantOfTheTurnSaysAnotherCopyHeldTheFolder) {
    ASSERT_NO_FATAL_FAILURE(launchUntilOpen());
    addPendingSeason();
    ASSERT_TRUE(delegate->managedObjectContext()->save());
    addPendingSeason();
    const QString folder = delegate->storeStack().applicationDocumentsDirectory();
    delegate->managedObjectContext()->setReplacementHooks({.folderDeadline = std::chrono::milliseconds(50)});
    const int another = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(another, 0);
    ASSERT_EQ(::flock(another, LOCK_EX), 0);
    const CapturedConsole console;
    EXPECT_EQ(delegate->applicationShouldTerminate(), AppDelegate::TerminateNow);
    ::close(another);
    const QStringList beside = QDir(folder).entryList({QStringLiteral("Quorvantell.storedata.saved-beside-*")});
    ASSERT_EQ(beside.size(), 1);
    ASSERT_EQ(Alerts::shown().size(), 1);
    const Alerts::Question& told = Alerts::shown()[0].question;
    EXPECT_EQ(told.message, QStringLiteral("Another copy of Quorvantell held the store's folder, so this copy's "
                                           "changes were saved beside the store file as it quit."));
    EXPECT_TRUE(told.informative.startsWith(storeFile() + QStringLiteral(" was left as it stands (another copy "
                                                                         "of Quorvantell held the store's folder")))
        << told.informative.toStdString();
    EXPECT_TRUE(told.informative.endsWith(QDir(folder).filePath(beside.front()) + QLatin1Char('.')))
        << told.informative.toStdString();
    EXPECT_FALSE(console.text().contains(QStringLiteral("changed a file"))) << console.text().toStdString();
}

namespace {

enum class SilentAt { FileSystemLook, Turn, LookAtTheName, Write, Rename, LockCheck, PageSave, Every };

struct SilentShareCase {
    const char* name;
    SilentAt at;
    bool asksQuestions;
};

class SilentShareQuit : public StoreFileMemoryTest, public testing::WithParamInterface<SilentShareCase> {
protected:
    const KeptPrompts prompts;
};

SilentFolder::Call silentCall(SilentAt at) {
    switch (at) {
    case SilentAt::FileSystemLook:
    case SilentAt::PageSave:
        return SilentFolder::Call::StatusOfTheFileSystem;
    case SilentAt::Turn:
        return SilentFolder::Call::Turn;
    case SilentAt::LookAtTheName:
        return SilentFolder::Call::LookAtTheName;
    case SilentAt::Write:
        return SilentFolder::Call::Write;
    case SilentAt::Rename:
        return SilentFolder::Call::Rename;
    case SilentAt::LockCheck:
    case SilentAt::Every:
        break;
    }
    return SilentFolder::Call::Every;
}

} // namespace

// A share that stops answering without an error holds a save for as long as it stays silent, wherever the
// save is. The quit waits for it no longer than its bound, the window drawn and saying what it saves to;
// then the whole store, from memory, goes into the rescue file without a call on the share from the window's
// thread. The quit is told as one that saved (status 0), naming that file, and leaves the stuck save behind.
TEST_P(SilentShareQuit, EndsWithinItsBoundWithTheWholeStoreRescued) {
    const SilentShareCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(launchUntilOpen());
    addPendingSeason();
    ASSERT_TRUE(delegate->managedObjectContext()->save());
    addPendingSeason();
    const QString folder = QFileInfo(delegate->storeStack().applicationDocumentsDirectory()).canonicalFilePath();
    std::mutex checkMutex;
    std::condition_variable checkAnswered;
    bool checkReleased = false;
    if (c.at == SilentAt::LockCheck)
        delegate->storeStack().setLockChecker([&](bool) {
            std::unique_lock lock(checkMutex);
            checkAnswered.wait(lock, [&] { return checkReleased; });
            return LockCheck{};
        });
    ReplacedSystemCalls calls;
    SilentFolder silent(calls, folder, silentCall(c.at));
    if (c.at == SilentAt::LockCheck)
        silent.release();
    if (c.at == SilentAt::PageSave) {
        ASSERT_TRUE(delegate->managedObjectContext()->saveInBackground({}));
        addPendingSeason(); // and more changes since, which only memory holds
    }
    if (!c.asksQuestions)
        delegate->quitWithoutQuestions();
    delegate->setQuitBound(std::chrono::milliseconds(1500));
    QString shownWhileWaiting;
    bool enabledWhileWaiting = true;
    QTimer::singleShot(500, window.get(), [&] {
        shownWhileWaiting = window->findChild<QLabel*>(QStringLiteral("QuitSavingLabel"))->text();
        enabledWhileWaiting = window->centralWidget()->isEnabled();
    });
    const CapturedConsole console;
    const auto started = std::chrono::steady_clock::now();
    const AppDelegate::TerminateReply reply = delegate->applicationShouldTerminate();
    const auto took = std::chrono::steady_clock::now() - started;
    const QString told = console.text();
    const QStringList rescued = QDir(stateHome.filePath(QStringLiteral("Wembrit-Software.Quorvantell/rescued")))
                                    .entryList({QStringLiteral("Quorvantell.storedata.rescued-*")}, QDir::Files);
    // Let the stuck save go on, so that the test can end.
    {
        const std::lock_guard lock(checkMutex);
        checkReleased = true;
        checkAnswered.notify_all();
    }
    silent.release();
    delegate->managedObjectContext()->waitForSaves();

    EXPECT_EQ(reply, AppDelegate::TerminateNow);
    EXPECT_LT(took, std::chrono::seconds(30));
    EXPECT_TRUE(delegate->leftSavesBehind());
    EXPECT_EQ(delegate->exitStatus(), 0);
    EXPECT_TRUE(shownWhileWaiting.startsWith(MainWindow::quitSavingText(storeFile())))
        << shownWhileWaiting.toStdString() << " (with how far the save is)";
    EXPECT_FALSE(enabledWhileWaiting) << "the window takes no input while the quit saves";
    ASSERT_EQ(rescued.size(), 1) << told.toStdString();
    const QString rescuedFile =
        stateHome.filePath(QStringLiteral("Wembrit-Software.Quorvantell/rescued/") + rescued.front());
    StoreError error;
    const auto read = ManagedObjectContext::open(loadQuorvantellModel(), rescuedFile, &error);
    ASSERT_NE(read, nullptr) << error.userInfoText().toStdString();
    EXPECT_EQ(read->count(FetchRequest(QStringLiteral("Season"))), c.at == SilentAt::PageSave ? 3 : 2);
    EXPECT_TRUE(told.contains(QStringLiteral("so the whole store was saved to a file of its own: ") + rescuedFile))
        << told.toStdString();
    EXPECT_TRUE(told.contains(QStringLiteral("its folder did not answer within 1 seconds"))) << told.toStdString();
    ASSERT_EQ(Alerts::shown().size(), c.asksQuestions ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Calls, SilentShareQuit,
    testing::Values(SilentShareCase{"theFileSystemLook", SilentAt::FileSystemLook, true},
                    SilentShareCase{"theTurn", SilentAt::Turn, true},
                    SilentShareCase{"theLookAtTheName", SilentAt::LookAtTheName, false},
                    SilentShareCase{"theWrite", SilentAt::Write, true},
                    SilentShareCase{"theRename", SilentAt::Rename, false},
                    SilentShareCase{"theLockCheck", SilentAt::LockCheck, true},
                    SilentShareCase{"aPageSaveInFlight", SilentAt::PageSave, false},
                    SilentShareCase{"everyCall", SilentAt::Every, false}),
    [](const testing::TestParamInfo<SilentShareCase>& info) { return std::string(info.param.name); });

namespace {

// The store's recovery file, once named (never while it is written).
const QString RecoveryFileNames = QStringLiteral("Quorvantell.storedata.recovery-") + QString(16, QLatin1Char('?'));

// The rescue folder the state home holds, and the files of a kind there.
QStringList filesInRescueFolder(const QTemporaryDir& stateHome, const QString& pattern) {
    return QDir(stateHome.filePath(QStringLiteral("Wembrit-Software.Quorvantell/rescued")))
        .entryList({pattern}, QDir::Files | QDir::Hidden);
}

// The seasons a file of that folder holds; -1 where it cannot be read.
qint64 seasonsInRescue(const QTemporaryDir& stateHome, const QString& name) {
    StoreError error;
    const auto read = ManagedObjectContext::open(
        loadQuorvantellModel(), stateHome.filePath(QStringLiteral("Wembrit-Software.Quorvantell/rescued/") + name),
        &error);
    return read ? read->count(FetchRequest(QStringLiteral("Season"))) : -1;
}

class SlowShareQuit : public StoreFileMemoryTest {
protected:
    void SetUp() override {
        StoreFileMemoryTest::SetUp();
        // A store of some size, so that a save is many writes.
        writeInactivePlayers(3000);
        ASSERT_NO_FATAL_FAILURE(launchUntilOpen());
        // The launch's save, and any recovery write, go through the table a test then replaces: they end first.
        ASSERT_NO_FATAL_FAILURE(waitForEveryWrite());
        addPendingSeason();
        folder = QFileInfo(delegate->storeStack().applicationDocumentsDirectory()).canonicalFilePath();
        delegate->setQuitBound(std::chrono::milliseconds(600));
    }
    qint64 seasonsIn(const QString& file) const {
        StoreError error;
        const auto read = ManagedObjectContext::open(loadQuorvantellModel(), file, &error);
        EXPECT_NE(read, nullptr) << error.userInfoText().toStdString();
        return read ? read->count(FetchRequest(QStringLiteral("Season"))) : -1;
    }

    const KeptPrompts prompts;
    QString folder;
};

} // namespace

// A share that answers slowly (each write returning well within the bound, the whole save far longer than
// it) gets the quit's save: the quit waits while it moves, saying how far it is, and the store file holds
// the change; nothing is rescued.
TEST_F(SlowShareQuit, WaitsWhileTheSaveMovesAndTheSaveLands) {
    ReplacedSystemCalls calls;
    SlowFolder slow(calls, folder, 32 * 1024, std::chrono::milliseconds(60));
    // The share answers a sync as it answers a write: no sync of the local disk, which a busy disk may
    // hold for seconds, stands in the silence the quit measures. And the bound leaves the disk's other
    // calls (a file made, a rename) room, the save's writes together still far longer than it.
    const QByteArray share = QFile::encodeName(folder);
    calls->fsync = [share, &beneath = calls.earlier()](int fd) {
        if (!fdInFolder(fd, share))
            return beneath.fsync(fd);
        std::this_thread::sleep_for(std::chrono::milliseconds(60));
        return 0;
    };
    delegate->setQuitBound(std::chrono::milliseconds(1000));
    QStringList shown;
    // What the recovery file holds while the quit waits: a kill then (a logout's) must lose nothing.
    qint64 recoveredDuringTheWait = -1;
    const QTemporaryDir copies;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, window.get(), [&] {
        const QString text = window->findChild<QLabel*>(QStringLiteral("QuitSavingLabel"))->text();
        if (shown.isEmpty() || shown.back() != text)
            shown << text;
        // Read once the writer has nothing in hand (an older file may stand until the quit's write replaces
        // it), from a copy: the landed save removes the file on its own thread at any moment, and a file
        // gone would open as a new store.
        ManagedObjectContext* context = delegate->managedObjectContext();
        if (recoveredDuringTheWait >= 0 || !context->isSaving() || !context->waitForRecovery(std::chrono::milliseconds(0)))
            return;
        const QStringList recovery = filesInRescueFolder(stateHome, RecoveryFileNames);
        const QString copy = copies.filePath(QStringLiteral("recovery"));
        QFile::remove(copy);
        if (recovery.size() == 1 &&
            QFile::copy(stateHome.filePath(QStringLiteral("Wembrit-Software.Quorvantell/rescued/") + recovery.front()), copy))
            recoveredDuringTheWait = seasonsIn(copy);
    });
    watch.start(50);
    delegate->quitWithoutQuestions();
    EXPECT_EQ(delegate->applicationShouldTerminate(), AppDelegate::TerminateNow);
    watch.stop();
    ASSERT_NO_FATAL_FAILURE(waitForEveryWrite());
    EXPECT_EQ(recoveredDuringTheWait, 1) << "the recovery file, brought up to date as the quit began, holds the change";
    EXPECT_TRUE(filesInRescueFolder(stateHome, RecoveryFileNames).isEmpty()) << "gone once the save landed";
    EXPECT_FALSE(delegate->leftSavesBehind());
    EXPECT_EQ(delegate->exitStatus(), 0);
    EXPECT_GT(slow.written(), 20 * 32 * 1024) << "the save took many writes, each slow";
    EXPECT_EQ(seasonsIn(storeFile()), 1);
    EXPECT_TRUE(filesInRescueFolder(stateHome, QStringLiteral("Quorvantell.storedata.rescued-*")).isEmpty());
    const auto percent = std::find_if(shown.begin(), shown.end(), [&](const QString& text) {
        return text.startsWith(MainWindow::quitSavingText(storeFile()) + QLatin1Char(' ')) &&
               text.endsWith(QLatin1Char('%'));
    });
    EXPECT_NE(percent, shown.end()) << shown.join(QStringLiteral(" | ")).toStdString();
}

// The same share going silent part way: the quit gives up once it has been silent for the bound, not
// before, and the whole store with the change goes to the rescue, from the recovery file written as the
// quit began.
TEST_F(SlowShareQuit, GivesUpOnlyOnceTheShareHasBeenSilentForTheBound) {
    ReplacedSystemCalls calls;
    SlowFolder slow(calls, folder, 32 * 1024, std::chrono::milliseconds(60), 12 * 32 * 1024);
    delegate->quitWithoutQuestions();
    EXPECT_EQ(delegate->applicationShouldTerminate(), AppDelegate::TerminateNow);
    EXPECT_TRUE(slow.wentSilent());
    EXPECT_TRUE(delegate->leftSavesBehind());
    EXPECT_EQ(delegate->exitStatus(), 0);
    const QStringList rescued = filesInRescueFolder(stateHome, QStringLiteral("Quorvantell.storedata.rescued-*"));
    slow.release();
    ASSERT_NO_FATAL_FAILURE(waitForEveryWrite());
    ASSERT_EQ(rescued.size(), 1);
    EXPECT_EQ(seasonsIn(stateHome.filePath(QStringLiteral("Wembrit-Software.Quorvantell/rescued/") + rescued.front())),
              1);
    EXPECT_TRUE(filesInRescueFolder(stateHome, RecoveryFileNames).isEmpty())
        << "the recovery file became the rescue";
}

namespace {

// Reads every question for a while, as a user reading a notice does, the window's events flowing.
class SlowReader : public UserPrompts {
public:
    explicit SlowReader(std::chrono::milliseconds reading) : m_previous(UserPrompts::installed()), m_reading(reading) {
        UserPrompts::install(this);
    }
    ~SlowReader() override { UserPrompts::install(m_previous); }
    SlowReader(const SlowReader&) = delete;
    SlowReader& operator=(const SlowReader&) = delete;

    int ask(const UserQuestion& question) override {
        asked << question.message;
        QTest::qWait(int(m_reading.count()));
        return answerThatChangesNothing(question);
    }
    void showError(const QString&, const QString&) override {}
    QStringList asked;

private:
    UserPrompts* m_previous;
    std::chrono::milliseconds m_reading;
};

} // namespace

// A quit past its bound waits for the recovery write in hand and makes that file the rescue: the
// whole store is not written a second time where the write in hand lands within the wait.
TEST_F(StoreFileMemoryTest, AQuitPastItsBoundWaitsForTheRecoveryWriteInHand) {
    const KeptPrompts prompts;
    ASSERT_NO_FATAL_FAILURE(launchUntilOpen());
    addPendingSeason();
    ASSERT_TRUE(delegate->managedObjectContext()->save());
    addPendingSeason();
    const QString folder = QFileInfo(delegate->storeStack().applicationDocumentsDirectory()).canonicalFilePath();
    const QByteArray rescueFolder = QFile::encodeName(QFileInfo(stateHome.path()).canonicalFilePath());
    ReplacedSystemCalls calls;
    SilentFolder silent(calls, folder, SilentFolder::Call::Write);
    std::mutex mutex;
    std::condition_variable pastBound;
    bool rescuing = false;
    bool heldOnce = false;
    std::atomic<int> rescuesMade{0};
    const SystemCalls beneath = calls.calls();
    calls->renameat2 = [&, beneath](int fromAt, const char* from, int toAt, const char* to, unsigned flags) {
        if (fdInFolder(toAt, rescueFolder) && QByteArray(to).contains(".recovery-")) {
            std::unique_lock lock(mutex);
            if (!std::exchange(heldOnce, true)) // the write in hand lands only once the quit is past its bound
                pastBound.wait(lock, [&] { return rescuing; });
        }
        return beneath.renameat2(fromAt, from, toAt, to, flags);
    };
    calls->openat = [&, beneath](int at, const char* name, int flags, mode_t mode) {
        if ((flags & O_CREAT) != 0 && QByteArray(name).contains(".rescued-"))
            ++rescuesMade;
        return beneath.openat(at, name, flags, mode);
    };
    QObject::connect(delegate.get(), &AppDelegate::quitRescuing, [&] {
        const std::lock_guard lock(mutex);
        rescuing = true;
        pastBound.notify_all();
    });
    delegate->quitWithoutQuestions();
    delegate->setQuitBound(std::chrono::milliseconds(1000));
    const CapturedConsole console;
    EXPECT_EQ(delegate->applicationShouldTerminate(), AppDelegate::TerminateNow);
    const QStringList rescued = filesInRescueFolder(stateHome, QStringLiteral("Quorvantell.storedata.rescued-*"));
    {
        const std::lock_guard lock(mutex);
        rescuing = true;
        pastBound.notify_all();
    }
    silent.release();
    delegate->managedObjectContext()->waitForSaves();
    ASSERT_TRUE(delegate->managedObjectContext()->waitForRecovery(std::chrono::seconds(30)));
    EXPECT_TRUE(heldOnce);
    EXPECT_EQ(rescuesMade.load(), 0) << "the whole store written again: " << console.text().toStdString();
    ASSERT_EQ(rescued.size(), 1) << console.text().toStdString();
    EXPECT_EQ(seasonsInRescue(stateHome, rescued.front()), 2);
}

// A quit past its bound whose recovery write in hand fails in every folder (a local disk full: the new
// file needs room beside the old) never names the older file as holding every change: the whole store
// goes from memory into the rescue, every change in it.
TEST_F(StoreFileMemoryTest, AQuitWhoseRecoveryWriteFailsRescuesEveryChange) {
    const KeptPrompts prompts;
    ASSERT_NO_FATAL_FAILURE(launchUntilOpen());
    ManagedObjectContext* context = delegate->managedObjectContext();
    addPendingSeason();
    ASSERT_TRUE(context->save());
    addPendingSeason();
    ASSERT_TRUE(context->writeRecovery());
    ASSERT_TRUE(context->waitForRecovery(std::chrono::seconds(30)));
    ASSERT_EQ(filesInRescueFolder(stateHome, RecoveryFileNames).size(), 1);
    addPendingSeason();
    const QString folder = QFileInfo(delegate->storeStack().applicationDocumentsDirectory()).canonicalFilePath();
    ReplacedSystemCalls calls;
    SilentFolder silent(calls, folder, SilentFolder::Call::Write);
    const SystemCalls beneath = calls.calls();
    calls->openat = [beneath](int at, const char* name, int flags, mode_t mode) {
        if ((flags & O_CREAT) != 0 && QByteArray(name).contains(".recovery-")) {
            errno = ENOSPC;
            return -1;
        }
        return beneath.openat(at, name, flags, mode);
    };
    delegate->quitWithoutQuestions();
    delegate->setQuitBound(std::chrono::milliseconds(1000));
    const CapturedConsole console;
    EXPECT_EQ(delegate->applicationShouldTerminate(), AppDelegate::TerminateNow);
    const QStringList rescued = filesInRescueFolder(stateHome, QStringLiteral("Quorvantell.storedata.rescued-*"));
    silent.release();
    context->waitForSaves();
    ASSERT_TRUE(context->waitForRecovery(std::chrono::seconds(30)));
    ASSERT_EQ(rescued.size(), 1) << console.text().toStdString();
    EXPECT_EQ(seasonsInRescue(stateHome, rescued.front()), 3) << "the older recovery file named as the rescue";
}

// A notice read during the quit's wait (a page save that went beside another's file) uses none of the
// bound: the share answered all along, so the quit's own save is waited for and lands beside it too.
TEST_F(StoreFileMemoryTest, ANoticeReadDuringTheQuitsWaitUsesNoneOfTheBound) {
    ASSERT_NO_FATAL_FAILURE(launchUntilOpen());
    addPendingSeason();
    ASSERT_TRUE(delegate->managedObjectContext()->save());
    // Another program's edit at the name: the next save goes beside it and says so.
    {
        QFile edited(storeFile());
        ASSERT_TRUE(edited.open(QIODevice::Append));
        edited.write("\n");
    }
    addPendingSeason();
    ASSERT_TRUE(delegate->managedObjectContext()->saveInBackground({}));
    addPendingSeason();
    delegate->setQuitBound(std::chrono::milliseconds(1000));
    const SlowReader reader(std::chrono::milliseconds(3000));
    EXPECT_EQ(delegate->applicationShouldTerminate(), AppDelegate::TerminateNow);
    EXPECT_FALSE(delegate->leftSavesBehind());
    EXPECT_FALSE(reader.asked.isEmpty()) << "the notice was read during the wait";
    EXPECT_TRUE(filesInRescueFolder(stateHome, QStringLiteral("Quorvantell.storedata.rescued-*")).isEmpty());
    EXPECT_FALSE(delegate->managedObjectContext()->hasChanges());
}

// Where the state home is on a share that stopped answering too, the quit still ends: the recovery file
// and the rescue go to the next folder that answers, the data home's.
TEST_F(StoreFileMemoryTest, AQuitWhoseStateHomeIsSilentToo) {
    ASSERT_NO_FATAL_FAILURE(launchUntilOpen());
    addPendingSeason();
    ASSERT_TRUE(delegate->managedObjectContext()->save());
    ASSERT_NO_FATAL_FAILURE(waitForEveryWrite());
    addPendingSeason();
    const QString folder = QFileInfo(delegate->storeStack().applicationDocumentsDirectory()).canonicalFilePath();
    const QString stateFolder = QFileInfo(stateHome.path()).canonicalFilePath();
    ReplacedSystemCalls storeCalls;
    SilentFolder silentStore(storeCalls, folder, SilentFolder::Call::Write);
    ReplacedSystemCalls stateCalls;
    SilentFolder silentState(stateCalls, stateFolder, SilentFolder::Call::Every);
    const KeptPrompts prompts;
    delegate->quitWithoutQuestions();
    delegate->setQuitBound(std::chrono::milliseconds(1000));
    const CapturedConsole console;
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(delegate->applicationShouldTerminate(), AppDelegate::TerminateNow);
    const auto took = std::chrono::steady_clock::now() - started;
    const QString dataRescues = dataHome.filePath(QStringLiteral("Wembrit-Software.Quorvantell-rescued"));
    const QStringList rescued =
        QDir(dataRescues).entryList({QStringLiteral("Quorvantell.storedata.rescued-*")}, QDir::Files);
    silentState.release();
    silentStore.release();
    ASSERT_NO_FATAL_FAILURE(waitForEveryWrite());
    // The recovery write left in the silent state home goes on through the table: it ends before the table does.
    ASSERT_TRUE(silentState.waitUntilItsThreadsEnd());
    EXPECT_LT(took, std::chrono::seconds(30));
    EXPECT_EQ(delegate->exitStatus(), 0);
    ASSERT_EQ(rescued.size(), 1) << console.text().toStdString();
    StoreError error;
    const auto read = ManagedObjectContext::open(loadQuorvantellModel(), QDir(dataRescues).filePath(rescued.front()),
                                                 &error);
    ASSERT_NE(read, nullptr) << error.userInfoText().toStdString();
    EXPECT_EQ(read->count(FetchRequest(QStringLiteral("Season"))), 2);
}

namespace {

class RecoveryAtWork : public StoreFileMemoryTest {
protected:
    void SetUp() override {
        StoreFileMemoryTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(launchUntilOpen());
        delegate->setRecoveryTiming(std::chrono::milliseconds(150), std::chrono::milliseconds(600),
                                    std::chrono::milliseconds(20));
    }
    QStringList recoveryFiles() const {
        return filesInRescueFolder(stateHome, RecoveryFileNames);
    }
    // Once the disk has room again: a write holds every change (in whichever folder took it), and every
    // write ended, none left to try with the calls a test replaced put back.
    void waitUntilAWriteSucceeds() {
        ManagedObjectContext* context = delegate->managedObjectContext();
        ASSERT_TRUE(QTest::qWaitFor(
            [context] { return context->recoveryIsCurrent() && !context->failedRecoveryWrites(); }, 10'000));
        ASSERT_NO_FATAL_FAILURE(waitForEveryWrite());
    }
};

} // namespace

// Changes go to the recovery file once the user pauses; with nothing unsaved nothing is written, and a
// save that holds every change removes the file.
TEST_F(RecoveryAtWork, WrittenAfterAPauseNeverWhileIdleAndGoneOnceSaved) {
    QTest::qWait(400);
    EXPECT_TRUE(recoveryFiles().isEmpty()) << "nothing unsaved";
    addPendingSeason();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !recoveryFiles().isEmpty(); }, 10'000));
    ASSERT_TRUE(delegate->managedObjectContext()->waitForRecovery(std::chrono::seconds(30)));
    const QString recovery =
        stateHome.filePath(QStringLiteral("Wembrit-Software.Quorvantell/rescued/") + recoveryFiles().front());
    StoreError error;
    auto read = ManagedObjectContext::open(loadQuorvantellModel(), recovery, &error);
    ASSERT_NE(read, nullptr) << error.userInfoText().toStdString();
    EXPECT_EQ(read->count(FetchRequest(QStringLiteral("Season"))), 1);
    read.reset();
    EXPECT_FALSE(QFileInfo::exists(storeFile())) << "the store file is not saved by it";

    saveAction()->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return recoveryFiles().isEmpty(); }, 10'000));
    EXPECT_TRUE(QFileInfo::exists(storeFile()));
}

// Changes that go on without a pause are written at least every so often, but never more often than ten
// times what a write costs: a write that takes 200 ms waits 2 s.
TEST_F(RecoveryAtWork, WritesAreSpacedByTenTimesTheirOwnCost) {
    const QString rescueFolder = QFileInfo(stateHome.path()).canonicalFilePath();
    std::atomic<int> written{0};
    ReplacedSystemCalls calls;
    const SystemCalls beneath = calls.earlier();
    calls->renameat2 = [&](int fromAt, const char* from, int toAt, const char* to, unsigned flags) {
        if (fdInFolder(toAt, QFile::encodeName(rescueFolder)) && QByteArray(to).contains(".recovery-")) {
            std::this_thread::sleep_for(std::chrono::milliseconds(200)); // a slow disk
            ++written;
        }
        return beneath.renameat2(fromAt, from, toAt, to, flags);
    };
    QElapsedTimer typing;
    typing.start();
    while (typing.elapsed() < 3'000) {
        addPendingSeason();
        QTest::qWait(30);
    }
    ASSERT_TRUE(delegate->managedObjectContext()->waitForRecovery(std::chrono::seconds(30)));
    EXPECT_GE(written.load(), 1) << "written while the changes went on";
    EXPECT_LE(written.load(), 2) << "a write of 200 ms waits 2 s for the next";
}

// A page's save held by a share that stopped answering does not keep the changes from the recovery
// file: once it has been silent for the pause, the recovery file is written beside it.
TEST_F(RecoveryAtWork, AStuckSaveDoesNotHoldTheRecoveryFileBack) {
    ManagedObjectContext* context = delegate->managedObjectContext();
    const QString folder = QFileInfo(delegate->storeStack().applicationDocumentsDirectory()).canonicalFilePath();
    delegate->setRecoveryTiming(std::chrono::milliseconds(150), std::chrono::hours(1), std::chrono::milliseconds(20));
    ReplacedSystemCalls calls;
    SilentFolder silent(calls, folder, SilentFolder::Call::Write);
    addPendingSeason();
    ASSERT_TRUE(context->saveInBackground({}));
    addPendingSeason();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !recoveryFiles().isEmpty(); }, 10'000)) << "held back by the save";
    EXPECT_TRUE(context->isSaving());
    ASSERT_TRUE(context->waitForRecovery(std::chrono::seconds(30)));
    silent.release();
    context->waitForSaves();
}

// A pause alone writes the recovery file, however far the ceiling for changes that go on is; and the
// pause counts from the change itself, not from the first look after the window's thread was free.
TEST_F(RecoveryAtWork, APauseAloneWritesCountedFromTheChange) {
    ManagedObjectContext* context = delegate->managedObjectContext();
    delegate->setRecoveryTiming(std::chrono::milliseconds(150), std::chrono::hours(1), std::chrono::milliseconds(20));
    addPendingSeason();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !recoveryFiles().isEmpty(); }, 10'000)) << "the pause wrote it";
    ASSERT_TRUE(context->waitForRecovery(std::chrono::seconds(30)));

    delegate->setRecoveryTiming(std::chrono::milliseconds(2'500), std::chrono::hours(1),
                                std::chrono::milliseconds(20));
    addPendingSeason();
    // The window's thread busy past the pause (a page's work): the first look after it writes.
    std::this_thread::sleep_for(std::chrono::milliseconds(2'600));
    EXPECT_TRUE(QTest::qWaitFor([&] { return context->recoveryIsCurrent(); }, 1'000));
}

// While a write is in hand nothing more is asked of the writer, whatever the pause and the ceiling
// say: the spacing counts that write's time so far.
TEST_F(RecoveryAtWork, NoWriteIsAskedWhileOneIsInHand) {
    ManagedObjectContext* context = delegate->managedObjectContext();
    const QString rescueFolder = QFileInfo(stateHome.path()).canonicalFilePath();
    std::mutex mutex;
    std::condition_variable released;
    bool held = true;
    std::atomic<bool> inHand{false};
    ReplacedSystemCalls calls;
    const SystemCalls beneath = calls.earlier();
    calls->renameat2 = [&, beneath](int fromAt, const char* from, int toAt, const char* to, unsigned flags) {
        if (fdInFolder(toAt, QFile::encodeName(rescueFolder)) && QByteArray(to).contains(".recovery-")) {
            inHand = true;
            std::unique_lock lock(mutex);
            released.wait(lock, [&] { return !held; });
        }
        return beneath.renameat2(fromAt, from, toAt, to, flags);
    };
    addPendingSeason();
    ASSERT_TRUE(QTest::qWaitFor([&] { return inHand.load(); }, 10'000));
    addPendingSeason();
    QTest::qWait(900); // past the pause (150 ms) and the ceiling (600 ms), within the folder's bound
    EXPECT_FALSE(context->recoveryIsCurrent()) << "a write was asked while one was in hand";
    {
        const std::lock_guard lock(mutex);
        held = false;
    }
    released.notify_all();
    ASSERT_TRUE(context->waitForRecovery(std::chrono::seconds(30)));
}

// The first write is spaced by what the store's size says a write takes: a store that would take an
// hour to write is not written a moment after it opened.
TEST_F(RecoveryAtWork, TheFirstWriteIsSpacedByTheStoresSize) {
    ManagedObjectContext* context = delegate->managedObjectContext();
    addPendingSeason();
    saveAction()->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !context->isSaving() && QFileInfo::exists(storeFile()); }, 10'000));
    delegate->setRecoveryTiming(std::chrono::milliseconds(150), std::chrono::milliseconds(600),
                                std::chrono::milliseconds(20), 1.0); // a byte a second
    addPendingSeason();
    QTest::qWait(900);
    EXPECT_FALSE(context->recoveryIsCurrent()) << "written at once";
    EXPECT_TRUE(recoveryFiles().isEmpty());
    delegate->setRecoveryTiming(std::chrono::milliseconds(150), std::chrono::milliseconds(600),
                                std::chrono::milliseconds(20));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !recoveryFiles().isEmpty(); }, 10'000));
}

// A recovery file no folder takes is told once, as a failed save is: an error alert and a line on
// standard error naming each folder's reason; later failures say nothing more until a write succeeds.
TEST_F(RecoveryAtWork, AFileNoFolderTakesIsToldOnce) {
    const KeptPrompts prompts;
    ManagedObjectContext* context = delegate->managedObjectContext();
    const QString rescueFolders = QFileInfo(stateHome.path()).canonicalFilePath();
    std::atomic<bool> full{true};
    ReplacedSystemCalls calls;
    const SystemCalls beneath = calls.earlier();
    calls->openat = [&, beneath](int at, const char* name, int flags, mode_t mode) {
        if (full && (flags & O_CREAT) != 0 && QByteArray(name).contains(".recovery-")) {
            errno = ENOSPC;
            return -1;
        }
        return beneath.openat(at, name, flags, mode);
    };
    Alerts::clearScript();
    const CapturedConsole console;
    const auto errorsShown = [] {
        return std::count_if(Alerts::shown().begin(), Alerts::shown().end(),
                             [](const Alerts::Shown& shown) { return shown.kind == QStringLiteral("error"); });
    };
    for (int change = 0; change < 4; ++change) {
        addPendingSeason();
        ASSERT_TRUE(QTest::qWaitFor([&] { return context->recoveryIsCurrent(); }, 10'000));
        ASSERT_TRUE(context->waitForRecovery(std::chrono::seconds(30)));
        QTest::qWait(100);
    }
    ASSERT_EQ(errorsShown(), 1) << console.text().toStdString();
    const Alerts::Question& told = Alerts::shown().front().question;
    EXPECT_EQ(told.message, QStringLiteral("Could not write the recovery file: your changes are not kept on disk "
                                           "until File > Save succeeds."));
    EXPECT_TRUE(told.informative.contains(systemErrorText(ENOSPC))) << told.informative.toStdString();
    EXPECT_TRUE(told.informative.contains(rescueFolders)) << told.informative.toStdString();
    EXPECT_EQ(console.text().count(told.message), 1) << console.text().toStdString();
    EXPECT_TRUE(recoveryFiles().isEmpty());

    full = false;
    addPendingSeason();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !recoveryFiles().isEmpty(); }, 10'000));
    ASSERT_TRUE(context->waitForRecovery(std::chrono::seconds(30)));
    full = true;
    addPendingSeason();
    EXPECT_TRUE(QTest::qWaitFor([&] { return errorsShown() == 2; }, 10'000)) << "told again after a write succeeded";
}

namespace {

// Every recovery write failing in every folder (a full disk), each try of a write noted in the plan's first
// folder.
class FullRescueFolders : public RecoveryWriteTries {
public:
    explicit FullRescueFolders(const QTemporaryDir& stateHome)
        : RecoveryWriteTries(QFile::encodeName(QFileInfo(stateHome.path()).canonicalFilePath() +
                                               QStringLiteral("/Wembrit-Software.Quorvantell/rescued"))) {
        setFull(true);
    }
};

long errorsShown() {
    return std::count_if(Alerts::shown().begin(), Alerts::shown().end(),
                         [](const Alerts::Shown& shown) { return shown.kind == QStringLiteral("error"); });
}

} // namespace

// A write that fails is not tried again at every look of the timer, nor spaced by its own cost alone (a
// failure is quick): the pause after the failure, then twice as long after each failure in a row, at most
// the ceiling for changes that go on (250, 500, 1000, 2000 ms here).
TEST_F(RecoveryAtWork, AFailingWriteIsTriedAgainSpacedByItsFailures) {
    const KeptPrompts prompts;
    delegate->setRecoveryTiming(std::chrono::milliseconds(250), std::chrono::milliseconds(2'000),
                                std::chrono::milliseconds(20));
    FullRescueFolders full(stateHome);
    addPendingSeason();
    ASSERT_TRUE(QTest::qWaitFor([&] { return full.moments().size() >= 5; }, 30'000)) << full.moments().size();
    const std::vector<std::chrono::steady_clock::time_point> tries = full.moments();
    const std::chrono::milliseconds spacings[] = {std::chrono::milliseconds(250), std::chrono::milliseconds(500),
                                                  std::chrono::milliseconds(1'000), std::chrono::milliseconds(2'000)};
    for (size_t next = 1; next < 5; ++next)
        EXPECT_GE(tries[next] - tries[next - 1], spacings[next - 1]) << "try " << next + 1;

    full.setFull(false);
    ASSERT_NO_FATAL_FAILURE(waitUntilAWriteSucceeds());
}

// The notice says the changes are not kept on disk until File > Save succeeds: once a save holds them,
// a later failure is told again.
TEST_F(RecoveryAtWork, AFailureIsToldAgainOnceASaveHeldEveryChange) {
    const KeptPrompts prompts;
    ManagedObjectContext* context = delegate->managedObjectContext();
    FullRescueFolders full(stateHome);
    Alerts::clearScript();
    addPendingSeason();
    ASSERT_TRUE(QTest::qWaitFor([&] { return errorsShown() == 1; }, 10'000));

    saveAction()->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !context->isSaving(); }, 30'000));
    ASSERT_FALSE(context->hasChanges());
    addPendingSeason();
    EXPECT_TRUE(QTest::qWaitFor([&] { return errorsShown() == 2; }, 10'000)) << "not told after the save";

    full.setFull(false);
    ASSERT_NO_FATAL_FAILURE(waitUntilAWriteSucceeds());
}

// The pause counts from the last change: neither from the store's opening nor from the first change the
// timer saw unwritten. A change, a look of the timer, the window's thread busy (no look), a second change:
// the first write comes a whole pause after the second.
TEST_F(RecoveryAtWork, ThePauseCountsFromTheLastChange) {
    ManagedObjectContext* context = delegate->managedObjectContext();
    constexpr std::chrono::milliseconds pause(1'500);
    delegate->setRecoveryTiming(pause, std::chrono::hours(1), std::chrono::milliseconds(20));
    const RecoveryWriteTries tries;
    const auto first = std::chrono::steady_clock::now();
    addPendingSeason();
    QTest::qWait(100);
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    const auto last = std::chrono::steady_clock::now();
    addPendingSeason();
    if (last - first >= pause)
        GTEST_SKIP() << "the machine held the test past the pause before the second change";
    ASSERT_TRUE(QTest::qWaitFor([&] { return context->recoveryIsCurrent(); }, 10'000));
    ASSERT_NO_FATAL_FAILURE(waitForEveryWrite());
    ASSERT_TRUE(tries.first().has_value());
    EXPECT_GE(*tries.first() - last, pause);
}

namespace {

enum class Offered { Restore, OpenWithout, NobodyToAsk };

struct RestoreCase {
    const char* name;
    Offered answer;
};

class RestoreAtStart : public StoreFileMemoryTest, public testing::WithParamInterface<RestoreCase> {
protected:
    // A session that saved one season, then recorded a second that only its recovery file holds, and was
    // killed.
    void killedSessionBefore() {
        const auto session = sessionBefore();
        ASSERT_NE(session, nullptr);
        StoreError error;
        session->insertNewObject(QStringLiteral("Season"))->setValue(QStringLiteral("id"), QStringLiteral("S1"));
        ASSERT_TRUE(session->save(&error));
        session->insertNewObject(QStringLiteral("Season"))->setValue(QStringLiteral("id"), QStringLiteral("S2"));
        ASSERT_TRUE(session->writeRecovery());
        ASSERT_TRUE(session->waitForRecovery(std::chrono::seconds(30)));
    }
    QStringList besideTheStore() const {
        return QDir(delegate->storeStack().applicationDocumentsDirectory())
            .entryList({QStringLiteral("Quorvantell.storedata.before-restore-*")}, QDir::Files);
    }
    const KeptPrompts prompts;
};

} // namespace

// The next start asks before anything replaces anything: Restore opens the store with the changes and saves
// it at the store's place, keeping the file it replaced beside it; Open Without Them (the default, and a
// signal's answer) changes nothing, the file named and offered again at the next start.
TEST_P(RestoreAtStart, AsksAndRestoresOnlyWhereTheUserSaysSo) {
    const RestoreCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(killedSessionBefore());
    const QByteArray before = storeBytes();
    if (c.answer == Offered::NobodyToAsk)
        delegate->quitWithoutQuestions();
    else
        Alerts::primeAnswer(c.answer == Offered::Restore ? 0 : 1);
    const CapturedConsole console;
    ASSERT_NO_FATAL_FAILURE(launchUntilOpen());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !delegate->managedObjectContext()->isSaving(); }, 30'000));

    const QStringList rescued = filesInRescueFolder(stateHome, QStringLiteral("Quorvantell.storedata.rescued-*"));
    // The question gives the moment its changes reach, not an end it cannot know.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("Quorvantell ended with changes up to .*\\d\\d:\\d\\d:\\d\\d not saved to ") +
                                   QRegularExpression::escape(storeFile()) + QStringLiteral("\\."))
                    .match(console.text())
                    .hasMatch())
        << console.text().toStdString();
    EXPECT_TRUE(console.text().contains(QStringLiteral("Once anything is saved, these changes can no longer be "
                                                       "restored from this question.")))
        << console.text().toStdString();
    const qint64 seasons = delegate->managedObjectContext()->count(FetchRequest(QStringLiteral("Season")));
    if (c.answer == Offered::Restore) {
        EXPECT_EQ(seasons, 2);
        EXPECT_FALSE(delegate->managedObjectContext()->hasChanges());
        ASSERT_EQ(besideTheStore().size(), 1);
        EXPECT_EQ(LaunchTest::storeBytes().size() > before.size(), true);
        QFile kept(QDir(delegate->storeStack().applicationDocumentsDirectory()).filePath(besideTheStore().front()));
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), before);
        EXPECT_TRUE(rescued.isEmpty()) << "no longer needed once the store holds it";
        EXPECT_TRUE(console.text().contains(QStringLiteral("Quorvantell restored your changes.")))
            << console.text().toStdString();
        return;
    }
    EXPECT_EQ(seasons, 1);
    EXPECT_EQ(storeBytes(), before);
    EXPECT_TRUE(besideTheStore().isEmpty());
    EXPECT_EQ(rescued.size(), 1) << "kept, and offered again at the next start";
    // Kept for the question, never told as a failed save's nor with steps by hand past Restore.
    EXPECT_TRUE(console.text().contains(QStringLiteral("Quorvantell keeps a file with changes not saved to %1.")
                                            .arg(storeFile())))
        << console.text().toStdString();
    EXPECT_FALSE(console.text().contains(QStringLiteral("could not save them to the folder")))
        << console.text().toStdString();
    EXPECT_FALSE(console.text().contains(QStringLiteral("To open that file instead"))) << console.text().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Answers, RestoreAtStart,
                         testing::Values(RestoreCase{"restore", Offered::Restore},
                                         RestoreCase{"openWithoutThem", Offered::OpenWithout},
                                         RestoreCase{"nobodyToAsk", Offered::NobodyToAsk}),
                         [](const testing::TestParamInfo<RestoreCase>& info) { return std::string(info.param.name); });

namespace {

class RestoreWhoseSaveFails : public RestoreAtStart {};

} // namespace

// A Restore whose save never lands (the store's folder refuses to put the file in place) keeps the file it
// came from where it was, says so, and keeps the changes in memory for the next save: until the store file
// holds them, that file is their only copy on disk.
TEST_F(RestoreWhoseSaveFails, KeepsTheFileItCameFromAndTellsIt) {
    ASSERT_NO_FATAL_FAILURE(killedSessionBefore());
    const QByteArray before = storeBytes();
    const QByteArray storeName = QFile::encodeName(StoreStack::storeFileName());
    ReplacedSystemCalls calls;
    calls->renameat2 = [storeName, &beneath = calls.earlier()](int fromFolder, const char* from, int toFolder,
                                                             const char* to, unsigned flags) {
        if (QByteArray(to) == storeName) {
            errno = EIO;
            return -1;
        }
        return beneath.renameat2(fromFolder, from, toFolder, to, flags);
    };
    Alerts::primeAnswer(0);
    const CapturedConsole console;
    ASSERT_NO_FATAL_FAILURE(launchUntilOpen());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !delegate->managedObjectContext()->isSaving(); }, 30'000));
    ASSERT_NO_FATAL_FAILURE(waitForEveryWrite());

    EXPECT_EQ(storeBytes(), before) << "the save did not land";
    const QStringList rescued = filesInRescueFolder(stateHome, QStringLiteral("Quorvantell.storedata.rescued-*"));
    ASSERT_EQ(rescued.size(), 1) << "the file restored from stays";
    EXPECT_EQ(seasonsInRescue(stateHome, rescued.front()), 2);
    EXPECT_TRUE(console.text().contains(QStringLiteral("Quorvantell could not restore your changes.")))
        << console.text().toStdString();
    EXPECT_FALSE(console.text().contains(QStringLiteral("that file was removed"))) << console.text().toStdString();
    EXPECT_TRUE(delegate->managedObjectContext()->hasChanges()) << "kept for the next save";
    EXPECT_EQ(delegate->managedObjectContext()->count(FetchRequest(QStringLiteral("Season"))), 2);
}

// A Restore whose save lands but whose file cannot be removed (its folder refuses the removal) says the
// file is still there, never "removed"; the next start removes it by the save's record, naming nothing.
TEST_F(RestoreWhoseSaveFails, AFileThatCouldNotBeRemovedIsNeverToldAsRemoved) {
    ASSERT_NO_FATAL_FAILURE(killedSessionBefore());
    {
        ReplacedSystemCalls calls;
        calls->unlinkat = [&beneath = calls.earlier()](int folder, const char* name, int flags) {
            if (QByteArray(name).contains(".rescued-")) {
                errno = EACCES;
                return -1;
            }
            return beneath.unlinkat(folder, name, flags);
        };
        Alerts::primeAnswer(0);
        const CapturedConsole console;
        ASSERT_NO_FATAL_FAILURE(launchUntilOpen());
        ASSERT_TRUE(QTest::qWaitFor([&] { return !delegate->managedObjectContext()->isSaving(); }, 30'000));
        ASSERT_NO_FATAL_FAILURE(waitForEveryWrite());
        EXPECT_TRUE(console.text().contains(QStringLiteral("Quorvantell restored your changes.")))
            << console.text().toStdString();
        EXPECT_TRUE(console.text().contains(QStringLiteral("could not be removed and is still there")))
            << console.text().toStdString();
        EXPECT_FALSE(console.text().contains(QStringLiteral("that file was removed"))) << console.text().toStdString();
    }
    ASSERT_EQ(filesInRescueFolder(stateHome, QStringLiteral("Quorvantell.storedata.rescued-*")).size(), 1);

    // The next start: the store file records the write the Restore took.
    const auto next = sessionBefore();
    ASSERT_NE(next, nullptr);
    next->keepEarlierRecovery();
    const QList<RescuedFile> found = next->filesRescued();
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(int(found.front().verdict), int(RescuedFile::Verdict::Remove));
}

namespace {

class TwoFilesTheStoreLacks : public RestoreAtStart {};

} // namespace

// A file declined with Open Without Them, then a later session's file of other changes, killed: the start
// asks about both, newest first, each with its moment, so that the user can take either; the one not
// taken is recorded at the save, and a start after tells it as declined, never as another copy's save.
TEST_F(TwoFilesTheStoreLacks, AreOfferedNewestFirstAndTheOneNotTakenIsToldAsDeclined) {
    ASSERT_NO_FATAL_FAILURE(killedSessionBefore()); // seasons S1 saved, S2 only in its file
    std::this_thread::sleep_for(std::chrono::milliseconds(1100)); // the next file's moment is a later second
    {
        const auto declining = sessionBefore();
        ASSERT_NE(declining, nullptr);
        declining->keepEarlierRecovery(); // the first file kept as a rescue; Open Without Them
        declining->insertNewObject(QStringLiteral("Season"))->setValue(QStringLiteral("id"), QStringLiteral("S3"));
        declining->insertNewObject(QStringLiteral("Season"))->setValue(QStringLiteral("id"), QStringLiteral("S4"));
        ASSERT_TRUE(declining->writeRecovery());
        ASSERT_TRUE(declining->waitForRecovery(std::chrono::seconds(30)));
    }
    Alerts::primeAnswer(1); // the newest: Open Without Them
    Alerts::primeAnswer(0); // the older: Restore
    const CapturedConsole console;
    ASSERT_NO_FATAL_FAILURE(launchUntilOpen());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !delegate->managedObjectContext()->isSaving(); }, 30'000));
    ASSERT_NO_FATAL_FAILURE(waitForEveryWrite());

    const QString text = console.text();
    EXPECT_EQ(text.count(QStringLiteral("Quorvantell ended with changes up to")), 2) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Quorvantell also keeps an older file with changes not saved to")))
        << text.toStdString();
    EXPECT_EQ(delegate->managedObjectContext()->count(FetchRequest(QStringLiteral("Season"))), 2)
        << "the older file taken: S1 and S2";
    const QStringList left = filesInRescueFolder(stateHome, QStringLiteral("Quorvantell.storedata.rescued-*"));
    ASSERT_EQ(left.size(), 1) << "the newest kept";
    EXPECT_EQ(seasonsInRescue(stateHome, left.front()), 3);

    // A start after: the newest holds changes the store file never held, and is told so.
    const auto after = sessionBefore();
    ASSERT_NE(after, nullptr);
    after->keepEarlierRecovery();
    const QList<RescuedFile> found = after->filesRescued();
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(int(found.front().holds), int(RescuedFile::Holds::Declined));
    const CapturedConsole told;
    tellFilesRescued(storeFile(), found);
    EXPECT_TRUE(told.text().contains(QStringLiteral("Quorvantell found a file of changes you declined to restore")))
        << told.text().toStdString();
    EXPECT_FALSE(told.text().contains(QStringLiteral("by another copy of Quorvantell"))) << told.text().toStdString();
}

namespace {

class OfferAtStart : public RestoreAtStart {};

} // namespace

// Only a file that reads whole is offered: the newest, damaged (cut, its tail put back), is named as
// damaged and left as it is, and the next newest is asked of.
TEST_F(OfferAtStart, ADamagedFileIsNamedAndTheNextNewestOffered) {
    ASSERT_NO_FATAL_FAILURE(killedSessionBefore());
    const QDir rescueFolder(stateHome.filePath(QStringLiteral("Wembrit-Software.Quorvantell/rescued")));
    ASSERT_EQ(filesInRescueFolder(stateHome, RecoveryFileNames).size(), 1);
    QFile newest(rescueFolder.filePath(filesInRescueFolder(stateHome, RecoveryFileNames).front()));
    ASSERT_TRUE(newest.open(QIODevice::ReadOnly));
    const QByteArray whole = newest.readAll();
    newest.close();
    // An older whole one, as an earlier kill left it.
    const QByteArray older =
        QString::fromUtf8(whole)
            .replace(QRegularExpression(QStringLiteral("(QuorvantellRecoveryMoment</key>\\s*<string>)[^<]*")),
                     QStringLiteral("\\12026-01-02T03:04:05Z"))
            .toUtf8();
    ASSERT_NE(older, whole);
    const QString olderFile = rescueFolder.filePath(QStringLiteral("Quorvantell.storedata.rescued-2026-01-02-030405"));
    QFile olderOut(olderFile);
    ASSERT_TRUE(olderOut.open(QIODevice::WriteOnly));
    ASSERT_EQ(olderOut.write(older), older.size());
    olderOut.close();
    const QByteArray damaged = whole.chopped(200) + "</database>\n";
    ASSERT_TRUE(newest.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(newest.write(damaged), damaged.size());
    newest.close();

    Alerts::primeAnswer(1);
    const CapturedConsole console;
    ASSERT_NO_FATAL_FAILURE(launchUntilOpen());
    EXPECT_TRUE(console.text().contains(QStringLiteral("They are kept in %1.").arg(olderFile)))
        << console.text().toStdString();
    EXPECT_TRUE(console.text().contains(QStringLiteral("Quorvantell found a file of unsaved changes that is damaged.")))
        << console.text().toStdString();
    const QStringList rescued = filesInRescueFolder(stateHome, QStringLiteral("Quorvantell.storedata.rescued-*"));
    ASSERT_EQ(rescued.size(), 2);
    bool leftAsItIs = false;
    for (const QString& name : rescued) {
        QFile file(rescueFolder.filePath(name));
        leftAsItIs = leftAsItIs || (file.open(QIODevice::ReadOnly) && file.readAll() == damaged);
        if (name != QFileInfo(olderFile).fileName()) {
            EXPECT_FALSE(console.text().contains(QStringLiteral("They are kept in %1.").arg(file.fileName())));
        }
    }
    EXPECT_TRUE(leftAsItIs);
}

// The machine's rescue folder is made at the start, this user's alone.
TEST_F(OfferAtStart, TheMachineFolderIsMadeAtTheStart) {
    static QTemporaryDir afterwards; // where the other tests' machine folder goes once this one ends
    QTemporaryDir machine;
    StoreStack::setMachineRescueBase(machine.path());
    const QString folder = machine.filePath(QStringLiteral("Wembrit-Software.Quorvantell-%1").arg(::geteuid()));
    launchUntilOpen();
    StoreStack::setMachineRescueBase(afterwards.path());
    struct stat status {};
    ASSERT_EQ(::stat(QFile::encodeName(folder).constData(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0700u);
    EXPECT_EQ(status.st_uid, ::geteuid());
}

// Where another user made the machine's rescue folder first, with a file holding this store's marks and
// changes, the start says so at once, with its owner, and offers, renames and removes nothing of it.
TEST_F(OfferAtStart, AMachineFolderAnotherUserTookIsToldAndNothingInItOffered) {
    static QTemporaryDir afterwards;
    QTemporaryDir machine;
    StoreStack::setMachineRescueBase(machine.path());
    const QString folder = machine.filePath(QStringLiteral("Wembrit-Software.Quorvantell-%1").arg(::geteuid()));
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_NO_FATAL_FAILURE(killedSessionBefore());
    const QStringList recovery = filesInRescueFolder(stateHome, RecoveryFileNames);
    ASSERT_EQ(recovery.size(), 1);
    const QString planted = QDir(folder).filePath(recovery.front());
    ASSERT_TRUE(QFile::rename(
        stateHome.filePath(QStringLiteral("Wembrit-Software.Quorvantell/rescued/") + recovery.front()), planted));
    ASSERT_EQ(::chown(QFile::encodeName(folder).constData(), 65534, 65534), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0755), 0);
    ASSERT_EQ(::chown(QFile::encodeName(planted).constData(), 65534, 65534), 0);
    const QByteArray before = storeBytes();

    Alerts::primeAnswer(0);
    const CapturedConsole console;
    launchUntilOpen();
    StoreStack::setMachineRescueBase(afterwards.path());
    EXPECT_FALSE(console.text().contains(QStringLiteral("Quorvantell ended with"))) << console.text().toStdString();
    const passwd* other = ::getpwuid(65534);
    const QString owner = other != nullptr ? QString::fromLocal8Bit(other->pw_name) : QStringLiteral("65534");
    EXPECT_EQ(console.text().count(QStringLiteral("%1 is a folder, owned by %2.").arg(folder, owner)), 1)
        << console.text().toStdString();
    EXPECT_TRUE(QFileInfo::exists(planted)) << "never renamed or removed";
    EXPECT_EQ(storeBytes(), before);
}

// A session manager asking for the session's data (a logout) gets the changes saved, asking nothing where
// it allows no interaction, and the program goes on until it is told to end.
TEST_F(StoreFileMemoryTest, ASessionsEndSavesAsAQuitDoes) {
    ASSERT_NO_FATAL_FAILURE(launchUntilOpen());
    addPendingSeason();
    delegate->commitSessionData(false);
    EXPECT_FALSE(delegate->managedObjectContext()->hasChanges());
    EXPECT_TRUE(QFileInfo::exists(storeFile()));
    EXPECT_FALSE(delegate->isQuitting());

    // A save that fails asks nothing and keeps the changes in memory and in the recovery file.
    addPendingSeason();
    delegate->managedObjectContext()->failNextWrites(1);
    const CapturedConsole console;
    delegate->commitSessionData(false);
    EXPECT_TRUE(Alerts::shown().isEmpty());
    EXPECT_TRUE(delegate->managedObjectContext()->hasChanges());
    EXPECT_TRUE(console.text().contains(QStringLiteral("Could not save changes as the session ends.")))
        << console.text().toStdString();
    ASSERT_TRUE(delegate->managedObjectContext()->waitForRecovery(std::chrono::seconds(30)));
    EXPECT_EQ(filesInRescueFolder(stateHome, RecoveryFileNames).size(), 1);
}

// An end through exit() (Qt's, where the display's connection broke) brings the recovery file up to date
// from memory, however recently the change was made.
TEST_F(StoreFileMemoryTest, TheRecoveryFileIsBroughtUpToDateWhereNothingElseRuns) {
    ASSERT_NO_FATAL_FAILURE(launchUntilOpen());
    addPendingSeason();
    delegate->bringRecoveryUpToDate(std::chrono::seconds(30));
    const QStringList recovery = filesInRescueFolder(stateHome, RecoveryFileNames);
    ASSERT_EQ(recovery.size(), 1);
    StoreError error;
    const auto read = ManagedObjectContext::open(
        loadQuorvantellModel(), stateHome.filePath(QStringLiteral("Wembrit-Software.Quorvantell/rescued/") + recovery.front()),
        &error);
    ASSERT_NE(read, nullptr) << error.userInfoText().toStdString();
    EXPECT_EQ(read->count(FetchRequest(QStringLiteral("Season"))), 1);
}

// A close asked for while the quit waits (the window's close button, a second signal) is refused: the quit
// under way decides, and the window stays as it is until then.
TEST_F(StoreFileMemoryTest, ACloseWhileTheQuitWaitsIsLeftToThatQuit) {
    ASSERT_NO_FATAL_FAILURE(launchUntilOpen());
    addPendingSeason();
    const QString folder = QFileInfo(delegate->storeStack().applicationDocumentsDirectory()).canonicalFilePath();
    ReplacedSystemCalls calls;
    SilentFolder silent(calls, folder, SilentFolder::Call::Turn);
    delegate->setQuitBound(std::chrono::milliseconds(1000));
    bool closedAgain = true;
    AppDelegate::TerminateReply again = AppDelegate::TerminateNow;
    QTimer::singleShot(300, window.get(), [&] {
        closedAgain = window->close();
        again = delegate->applicationShouldTerminate();
    });
    const KeptPrompts prompts;
    delegate->quitWithoutQuestions();
    const CapturedConsole console;
    EXPECT_EQ(delegate->applicationShouldTerminate(), AppDelegate::TerminateNow);
    silent.release();
    delegate->managedObjectContext()->waitForSaves();
    EXPECT_FALSE(closedAgain);
    EXPECT_EQ(again, AppDelegate::TerminateCancel);
}

// A quit whose store folder cannot be opened anew (a folder of mode 0300, too many files open) cannot have
// the folder's turn: it puts the whole store beside the file, then cannot sync the folder. The store is in
// the folder all the same, so the quit ends as one that saved (status 0), names that file, and the rescue
// file written too, once: no question whether to quit anyway, and no second file beside.
TEST_F(StoreFileMemoryTest, AQuitThatPutTheStoreBesideEndsAsSavedThoughTheFolderCouldNotBeSynced) {
    ASSERT_NO_FATAL_FAILURE(launchUntilOpen());
    addPendingSeason();
    ASSERT_TRUE(delegate->managedObjectContext()->save());
    addPendingSeason();
    const QString folder = QFileInfo(delegate->storeStack().applicationDocumentsDirectory()).canonicalFilePath();
    ReplacedSystemCalls calls;
    const SystemCalls beneath = calls.earlier();
    calls->openat = [&](int at, const char* name, int flags, mode_t mode) {
        if (at != AT_FDCWD && (flags & O_DIRECTORY) != 0 && (flags & O_TMPFILE) != O_TMPFILE &&
            QFileInfo(QStringLiteral("/proc/self/fd/%1").arg(at)).symLinkTarget() == folder) {
            errno = EACCES;
            return -1;
        }
        return beneath.openat(at, name, flags, mode);
    };
    const CapturedConsole console;
    EXPECT_EQ(delegate->applicationShouldTerminate(), AppDelegate::TerminateNow);
    EXPECT_EQ(delegate->exitStatus(), 0);
    EXPECT_FALSE(delegate->leftSavesBehind());

    const QStringList beside = QDir(folder).entryList({QStringLiteral("Quorvantell.storedata.saved-beside-*")});
    ASSERT_EQ(beside.size(), 1) << console.text().toStdString();
    const QString besideFile = QDir(folder).filePath(beside.front());
    const QStringList rescued = QDir(stateHome.filePath(QStringLiteral("Wembrit-Software.Quorvantell/rescued")))
                                    .entryList({QStringLiteral("Quorvantell.storedata.rescued-*")}, QDir::Files);
    ASSERT_EQ(rescued.size(), 1) << console.text().toStdString();
    const QString told = QStringLiteral("Your changes were saved to %1 as Quorvantell quit.").arg(besideFile);
    bool toldSaved = false;
    for (const auto& shown : Alerts::shown()) {
        EXPECT_FALSE(shown.question.message.contains(QStringLiteral("Quit anyway")))
            << shown.question.message.toStdString();
        toldSaved = toldSaved || (shown.question.message == told &&
                                  shown.question.informative.contains(rescued.front()) &&
                                  shown.question.informative.contains(systemErrorText(EACCES)));
    }
    EXPECT_TRUE(toldSaved) << console.text().toStdString();
    EXPECT_TRUE(console.text().contains(told)) << console.text().toStdString();
}

// A start names the files a quit saved the whole store to, in the rescue folder, by the store file's name:
// one line on standard error and one information alert with one OK, which changes nothing; with none,
// nothing is said.
TEST_F(StoreFileMemoryTest, AStartNamesTheFilesAQuitSavedTheStoreTo) {
    writeInactivePlayers(3);
    const QDir rescueFolder(stateHome.filePath(QStringLiteral("Wembrit-Software.Quorvantell/rescued")));
    ASSERT_TRUE(rescueFolder.mkpath(QStringLiteral(".")));
    const QString rescued = QStringLiteral("Quorvantell.storedata.rescued-2026-03-04-050607");
    for (const QString& name : {QStringLiteral("Other.storedata.rescued-2026-03-04-050607"),
                                QStringLiteral("Quorvantell.storedata.rescued-"),
                                QStringLiteral("Quorvantell.storedata")}) {
        QFile file(rescueFolder.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // An older program's rescue: the whole store, recording nothing of its file nor of its save.
    QFile store(storeFile());
    ASSERT_TRUE(store.open(QIODevice::ReadOnly));
    const QByteArray older = QString::fromUtf8(store.readAll())
                                 .remove(QRegularExpression(QStringLiteral("<key>QuorvantellSaveMark</key>\\s*<string>[^<]*</string>")))
                                 .toUtf8();
    QFile olderRescue(rescueFolder.filePath(rescued));
    ASSERT_TRUE(olderRescue.open(QIODevice::WriteOnly));
    ASSERT_EQ(olderRescue.write(older), older.size());
    olderRescue.close();
    const CapturedConsole console;
    ASSERT_NO_FATAL_FAILURE(launchUntilOpen());
    ASSERT_EQ(Alerts::shown().size(), 1);
    const Alerts::Question& notice = Alerts::shown()[0].question;
    EXPECT_EQ(notice.icon, Alerts::Icon::Information);
    EXPECT_EQ(notice.buttons, QStringList{QStringLiteral("OK")});
    EXPECT_EQ(notice.message, QStringLiteral("Quorvantell found a file it saved its whole store to when it could "
                                             "not save the store file."));
    const QString where = QStringLiteral("In the folder %1:").arg(rescueFolder.path());
    EXPECT_EQ(notice.informative.section(QStringLiteral("\n\n"), 0, 0), where + QLatin1Char('\n') + rescued);
    EXPECT_TRUE(notice.informative.contains(
        QStringLiteral("To open that file instead: quit Quorvantell, move Quorvantell.storedata aside (to a new "
                       "name or another folder, never over another file), then move that file into the folder "
                       "%1 and rename it to Quorvantell.storedata.")
            .arg(delegate->storeStack().applicationDocumentsDirectory())))
        << notice.informative.toStdString();
    EXPECT_TRUE(console.text().startsWith(notice.message + QLatin1Char(' ') + where + QLatin1Char(' ') + rescued +
                                          QStringLiteral(". ")))
        << console.text().toStdString();
}

namespace {

// How a start is answered when it finds its folder missing or empty.
enum class Answer { Nobody, Quit, StartANewStore, Signal };

// What a start finds where the store file it may have opened before is not.
enum class Found {
    AFileInTheFolder, // a hidden file of the user's: the folder is not empty
    EmptyFolder,      // the mount point of a share not mounted
    UnlistableFolder, // empty, but its listing fails
    NoFolder,
    NoDataFolder, // the data folder above the store's is gone too
};

struct UnmountedFolderCase {
    const char* name;
    Found found;
    bool openedBefore;
    Answer answer;
    bool asked;
    bool located; // false: the start quits
};

class UnmountedFolderStart : public AppDelegateTest {
protected:
    void SetUp() override {
        AppDelegateTest::SetUp();
        ASSERT_TRUE(QDir(dataHome.path()).mkpath(QStringLiteral("share/Wembrit-Software.Quorvantell")));
        UserDefaults::remove(StoreFilesOpened);
    }
    void TearDown() override {
        UserPrompts::install(prompts);
        UserDefaults::remove(StoreFilesOpened);
        AppDelegateTest::TearDown();
    }
    QString folder() const {
        return QDir(dataHome.path()).canonicalPath() + QStringLiteral("/share/Wembrit-Software.Quorvantell");
    }
    QString store() const { return folder() + QStringLiteral("/Quorvantell.storedata"); }
    // What the store's folder holds, hidden entries and folders too.
    QStringList inTheFolder() const {
        return QDir(folder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                        QDir::NoDotAndDotDot);
    }
    // The folder as the start finds it: what is gone under the data home, or what the folder holds.
    void leave(Found found) {
        if (found == Found::AFileInTheFolder) {
            QFile notes(folder() + QStringLiteral("/.notes"));
            ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
        }
        if (found == Found::NoFolder) {
            ASSERT_TRUE(QDir(folder()).removeRecursively());
        }
        if (found == Found::NoDataFolder) {
            ASSERT_TRUE(QDir(dataHome.filePath(QStringLiteral("share"))).removeRecursively());
        }
    }
    // The start made nothing: the folder it found missing is still missing, the one found empty still
    // empty (no lock).
    void expectNothingMade(Found found) const {
        if (found == Found::NoDataFolder) {
            EXPECT_FALSE(QFileInfo::exists(dataHome.filePath(QStringLiteral("share"))))
                << "a folder was made";
        } else if (found == Found::NoFolder) {
            EXPECT_FALSE(QFileInfo::exists(folder())) << "a folder was made";
        } else {
            EXPECT_EQ(inTheFolder().join(' ').toStdString(), "") << "a file was made";
        }
    }
    // The question a start asks where it found the folder so: the message, then its paragraphs.
    std::pair<QString, QStringList> question(Found found) const {
        if (found == Found::EmptyFolder)
            return {
                QStringLiteral("The folder of the store Quorvantell opened before is empty: %1.")
                    .arg(folder()),
                {QStringLiteral("Quorvantell opened the store file %1 before, and its folder holds nothing "
                                "now: a drive or network share that is not mounted at that folder would "
                                "explain it, or the file may have been moved or removed.")
                     .arg(store()),
                 QStringLiteral("To open your store: quit, mount the drive or share (or put the file back "
                                "in that folder), then start Quorvantell again. Nothing is made there "
                                "before you choose, since a store started in a folder where a drive or "
                                "share mounts is hidden once it mounts."),
                 QStringLiteral("To start a new, empty store there instead, choose Start a New Store.")}};
        return {
            QStringLiteral("The folder of the store Quorvantell opened before is missing: %1.").arg(folder()),
            {QStringLiteral("Quorvantell opened the store file %1 before, and its folder is gone now: a "
                            "drive or network share that is not mounted would explain it, or the file may "
                            "have been moved or removed with its folder.")
                 .arg(store()),
             QStringLiteral("To open your store: quit, mount the drive or share (or put the folder back), "
                            "then start Quorvantell again. Nothing is made there before you choose, since a "
                            "folder made where a drive or share mounts can keep it from mounting."),
             QStringLiteral("To start a new, empty store there instead, choose Start a New Store: "
                            "Quorvantell then makes the folder.")}};
    }

    UserPrompts* prompts = UserPrompts::installed();
};

class StartInAnUnmountedFolder : public UnmountedFolderStart,
                                 public testing::WithParamInterface<UnmountedFolderCase> {};

} // namespace

// A folder missing, or holding nothing at all, where a store was opened before may be the empty mount
// point of a drive or share not mounted: a folder made there keeps some from mounting, and a store
// started there is hidden once it mounts. The start makes nothing, lock included, until the user
// chooses a new store there. Quit, the default, is also what a start nobody asks (no prompts, or the
// console's after a signal) gets. A first start, one whose folder holds anything, or one whose folder
// cannot be listed, asks nothing.
TEST_P(StartInAnUnmountedFolder, MakesNothingUntilTheUserChoosesANewStore) {
    const UnmountedFolderCase& c = GetParam();
    if (c.openedBefore)
        UserDefaults::setObject(StoreFilesOpened, QStringList{store()});
    ASSERT_NO_FATAL_FAILURE(leave(c.found));
    ReplacedSystemCalls calls;
    if (c.found == Found::UnlistableFolder)
        calls->listFolder = [](int, QList<QByteArray>*) {
            errno = EIO;
            return -1;
        };
    if (c.answer == Answer::Nobody)
        UserPrompts::install(nullptr);
    if (c.answer == Answer::Signal)
        delegate->quitWithoutQuestions();
    if (c.answer == Answer::StartANewStore)
        Alerts::primeAnswer(0);

    const CapturedConsole console;
    const std::optional<StoreLocation> location =
        StoreLocation::forStart(folder(), QStringLiteral("Quorvantell.storedata"));

    ASSERT_EQ(Alerts::shown().size(),
              c.asked && c.answer != Answer::Nobody && c.answer != Answer::Signal ? 1 : 0);
    const auto [message, paragraphs] = question(c.found);
    EXPECT_EQ(console.text().toStdString(),
              c.asked ? (message + ' ' + paragraphs.join(' ') + '\n').toStdString() : std::string());
    if (!Alerts::shown().isEmpty()) {
        const Alerts::Question& asked = Alerts::shown()[0].question;
        EXPECT_EQ(asked.message, message);
        EXPECT_EQ(asked.informative.toStdString(), paragraphs.join(QStringLiteral("\n\n")).toStdString());
        EXPECT_EQ(asked.buttons, (QStringList{QStringLiteral("Start a New Store"), QStringLiteral("Quit")}));
        EXPECT_EQ(asked.icon, Alerts::Icon::Warning);
    }

    ASSERT_EQ(location.has_value(), c.located);
    if (!c.located) {
        expectNothingMade(c.found);
        EXPECT_EQ(rememberedStoreFiles(), QStringList{store()});
        return;
    }
    EXPECT_TRUE(location->unreachableReason.isEmpty()) << location->unreachableReason.toStdString();
    EXPECT_EQ(shownPath(location->file), store());
    EXPECT_TRUE(QFileInfo(folder()).isDir());
    EXPECT_EQ(location->newStoreChosen, c.asked);
    EXPECT_EQ(rememberedStoreFiles().contains(store()), c.openedBefore);
    delegate->storeStack().setStoreFile(location->file);
    StoreError error;
    EXPECT_NE(delegate->storeStack().buildContext(&error), nullptr) << error.userInfoText().toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Starts, StartInAnUnmountedFolder,
    testing::Values(
        UnmountedFolderCase{"aFileInTheFolder", Found::AFileInTheFolder, true, Answer::Quit, false, true},
        UnmountedFolderCase{"folderUnlistable", Found::UnlistableFolder, true, Answer::Quit, false, true},
        UnmountedFolderCase{"firstStart", Found::NoDataFolder, false, Answer::Quit, false, true},
        UnmountedFolderCase{"firstStartInAnEmptyFolder", Found::EmptyFolder, false, Answer::Quit, false,
                            true},
        UnmountedFolderCase{"quit", Found::NoFolder, true, Answer::Quit, true, false},
        UnmountedFolderCase{"quitWithTheDataFolderGoneToo", Found::NoDataFolder, true, Answer::Quit, true,
                            false},
        UnmountedFolderCase{"quitAtAnEmptyFolder", Found::EmptyFolder, true, Answer::Quit, true, false},
        UnmountedFolderCase{"nobodyToAsk", Found::NoDataFolder, true, Answer::Nobody, true, false},
        UnmountedFolderCase{"nobodyToAskAtAnEmptyFolder", Found::EmptyFolder, true, Answer::Nobody, true,
                            false},
        UnmountedFolderCase{"afterASignal", Found::NoDataFolder, true, Answer::Signal, true, false},
        UnmountedFolderCase{"afterASignalAtAnEmptyFolder", Found::EmptyFolder, true, Answer::Signal, true,
                            false},
        UnmountedFolderCase{"startANewStore", Found::NoDataFolder, true, Answer::StartANewStore, true, true},
        UnmountedFolderCase{"startANewStoreInAnEmptyFolder", Found::EmptyFolder, true, Answer::StartANewStore,
                            true, true}),
    [](const testing::TestParamInfo<UnmountedFolderCase>& info) { return std::string(info.param.name); });

namespace {

class RealUnmountedFolderQuestion : public UnmountedFolderStart, public testing::WithParamInterface<Found> {};

} // namespace

// Shown for real: Quit is the default and has the focus, Tab reaches both buttons, and a Return
// quits, having made nothing.
TEST_P(RealUnmountedFolderQuestion, QuitsOnReturnAndTabReachesBothButtons) {
    UserDefaults::setObject(StoreFilesOpened, QStringList{store()});
    ASSERT_NO_FATAL_FAILURE(leave(GetParam()));
    Alerts::setScripted(false);
    RealAlert alert;
    answerTheNextRealAlert(&alert,
                           GetParam() == Found::EmptyFolder ? QStringLiteral("store-folder-empty")
                                                            : QStringLiteral("store-folder-missing"),
                           2);
    const std::optional<StoreLocation> location =
        StoreLocation::forStart(folder(), QStringLiteral("Quorvantell.storedata"));
    Alerts::setScripted(true);
    EXPECT_FALSE(location.has_value());
    EXPECT_EQ(alert.text, question(GetParam()).first);
    EXPECT_EQ(alert.buttons.join('|').toStdString(), "Start a New Store|Quit");
    EXPECT_EQ(alert.defaultButton.toStdString(), "Quit");
    EXPECT_EQ(alert.focusedButton.toStdString(), "Quit");
    EXPECT_EQ(alert.tabbedTo.join('|').toStdString(), "Start a New Store|Quit");
    EXPECT_EQ(shownMessageBox(), nullptr);
    expectNothingMade(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Folders, RealUnmountedFolderQuestion,
                         testing::Values(Found::NoFolder, Found::EmptyFolder),
                         [](const testing::TestParamInfo<Found>& info) {
                             return std::string(info.param == Found::EmptyFolder ? "emptyFolder"
                                                                                 : "noFolder");
                         });

namespace {

struct StepAsideCase {
    const char* name;
    RunningHolder holder;
    bool raised;
    QString description;
    QString details;
};

class StepAside : public AppDelegateTest, public testing::WithParamInterface<StepAsideCase> {};

const QString InUseStore = QStringLiteral("/data/Wembrit-Software.Quorvantell/Quorvantell.storedata");
const QString InUseLock = InUseStore + QStringLiteral(".lock");

} // namespace

// A start that finds its store held by a running copy on this machine asks it to show its window and
// leaves with status 1. Where the window came to the front, standard error alone says why; where it
// could not be raised (another account's copy), the refusal comes in an error alert too, as every
// refusal does, in the same words.
TEST_P(StepAside, TellsInAnAlertUnlessTheRunningCopysWindowCameToTheFront) {
    const StepAsideCase& c = GetParam();
    const CapturedConsole console;
    EXPECT_EQ(stepAsideFor(c.holder, c.raised), 1);
    EXPECT_EQ(console.text().toStdString(),
              (c.description + QLatin1Char(' ') + c.details + QLatin1Char('\n')).toStdString());
    if (c.raised) {
        EXPECT_TRUE(Alerts::shown().isEmpty());
        return;
    }
    ASSERT_EQ(Alerts::shown().size(), 1);
    EXPECT_EQ(Alerts::shown()[0].kind, QStringLiteral("error"));
    EXPECT_EQ(Alerts::shown()[0].question.message.toStdString(), c.description.toStdString());
    EXPECT_EQ(Alerts::shown()[0].question.informative.toStdString(), c.details.toStdString());
}

INSTANTIATE_TEST_SUITE_P(
    Holders, StepAside,
    testing::Values(
        StepAsideCase{
            "raised",
            {InUseStore, InUseLock, 4242, false, true},
            true,
            QStringLiteral("The store %1 is in use by another running copy of Quorvantell (process 4242), "
                           "whose window was asked to come to the front.")
                .arg(InUseStore),
            QStringLiteral("Quit that copy before starting Quorvantell again.")},
        StepAsideCase{
            "notRaised",
            {InUseStore, InUseLock, 4242, false, true},
            false,
            QStringLiteral("The store %1 is in use by another running copy of Quorvantell (process 4242).")
                .arg(InUseStore),
            QStringLiteral("Quit that copy before starting Quorvantell again.")},
        StepAsideCase{
            "notRaisedInAnotherPidNamespace",
            {InUseStore, InUseLock, 0, true, true},
            false,
            QStringLiteral("The store %1 is in use by another running copy of Quorvantell in another PID "
                           "namespace.")
                .arg(InUseStore),
            QStringLiteral("Quit that copy before starting Quorvantell again.")},
        StepAsideCase{
            "holderNotSeenNotRaised",
            {InUseStore, InUseLock, 4242, false, false},
            false,
            QStringLiteral("The store %1 is in use by another running copy of Quorvantell (process 4242).")
                .arg(InUseStore),
            QStringLiteral("If no copy runs here, remove its lock file %1.").arg(InUseLock)},
        StepAsideCase{
            "holderNotSeenRaised",
            {InUseStore, InUseLock, 4242, false, false},
            true,
            QStringLiteral("The store %1 is in use by another running copy of Quorvantell (process 4242).")
                .arg(InUseStore),
            QStringLiteral("If no copy runs here, remove its lock file %1.").arg(InUseLock)}),
    [](const testing::TestParamInfo<StepAsideCase>& info) { return std::string(info.param.name); });

namespace {

// What stands at the store's path when the store is refused.
enum class RefusedFile { Damaged, Fifo };

struct RefusedBesideCase {
    const char* name;
    RefusedFile refused;
    bool located; // reached through its folder held open, as the program reaches it
    QStringList savedBeside;
};

class RefusedStoreBeside : public AppDelegateTest, public testing::WithParamInterface<RefusedBesideCase> {
protected:
    QString folder() const { return delegate->storeStack().applicationDocumentsDirectory(); }
};

} // namespace

// A refused store was never read, yet its refusal names the files saves left beside it, which may hold
// the whole store the refused file no longer does, exactly those its folder holds, and how to open one:
// below the reason in the alert's words and on the console line. Nothing in the folder changes.
TEST_P(RefusedStoreBeside, NamesTheFilesSavedBesideAndHowToOpenOne) {
    const RefusedBesideCase& c = GetParam();
    const QDir storeFolder(folder());
    ASSERT_TRUE(storeFolder.mkpath(BesideNamedFolder));
    for (const QString& name : NearMisses + c.savedBeside) {
        QFile file(storeFolder.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("<database/>");
    }
    // A link with such a name is no file saved beside.
    ASSERT_TRUE(QFile::link(
        storeFolder.filePath(NearMisses.front()),
        storeFolder.filePath(QStringLiteral("Quorvantell.storedata.saved-beside-2026-03-04-050609"))));
    const QByteArray damaged = "<?xml version=\"1.0\"?>\n<database>\n<databaseInfo>";
    if (c.refused == RefusedFile::Damaged) {
        QFile store(storeFile());
        ASSERT_TRUE(store.open(QIODevice::WriteOnly));
        store.write(damaged);
    } else {
        ASSERT_EQ(::mkfifo(QFile::encodeName(storeFile()).constData(), 0600), 0);
    }
    const StoreLocation location = StoreLocation::of(folder(), QStringLiteral("Quorvantell.storedata"));
    if (c.located)
        delegate->storeStack().setStoreFile(location.file);

    StoreError error;
    ASSERT_EQ(delegate->storeStack().buildContext(&error), nullptr);
    const QString details = setupErrorDetails(error);
    const QString line = setupErrorLine(error);
    const QString base = details.section(QStringLiteral("\n\n"), 0, 0);
    EXPECT_TRUE(
        base.startsWith(QStringLiteral("There was an error creating or loading the application's saved "
                                       "data.\n") +
                        storeFile() + QStringLiteral("\nThe file is not a store this program can open.")))
        << details.toStdString();
    for (const QString& name : c.savedBeside)
        EXPECT_EQ(QFileInfo(storeFolder.filePath(name)).size(), qint64(sizeof "<database/>" - 1))
            << name.toStdString();
    if (c.refused == RefusedFile::Damaged) {
        QFile store(storeFile());
        ASSERT_TRUE(store.open(QIODevice::ReadOnly));
        EXPECT_EQ(store.readAll(), damaged);
    }
    if (c.savedBeside.isEmpty()) {
        EXPECT_EQ(details.toStdString(), base.toStdString());
        EXPECT_EQ(
            line.toStdString(),
            (error.description + QStringLiteral(": ") + QString(base).replace('\n', ' ')).toStdString());
        return;
    }
    const bool one = c.savedBeside.size() == 1;
    const QString found = one ? QStringLiteral("Quorvantell found a file saved beside its store file.")
                              : QStringLiteral("Quorvantell found %1 files saved beside its store file.")
                                    .arg(c.savedBeside.size());
    const QString where = QStringLiteral("In the folder %1:").arg(folder());
    const QString holds =
        (one ? QStringLiteral("It holds") : QStringLiteral("Each holds")) +
        QStringLiteral(
            " the whole store as a copy of Quorvantell saved it when it could not save over the file it "
            "had read or last saved, which another program, or another copy of Quorvantell, had "
            "changed.");
    const QString howTo =
        QStringLiteral(
            "To open %1 instead and keep both: close this message (Quorvantell then quits), move "
            "Quorvantell.storedata aside (to a new name or another folder, never over another file), "
            "then rename %2 to Quorvantell.storedata, and start Quorvantell again.")
            .arg(one ? QStringLiteral("that file") : QStringLiteral("one of them"),
                 one ? QStringLiteral("that file") : QStringLiteral("the file you want"));
    EXPECT_EQ(details.toStdString(), (base + QStringLiteral("\n\n") + found + QLatin1Char('\n') + where +
                                      QLatin1Char('\n') + c.savedBeside.join(QLatin1Char('\n')) +
                                      QStringLiteral("\n\n") + holds + QStringLiteral("\n\n") + howTo)
                                         .toStdString());
    EXPECT_EQ(line.toStdString(),
              (error.description + QStringLiteral(": ") + QString(base).replace('\n', ' ') +
               QLatin1Char(' ') + found + QLatin1Char(' ') + where + QLatin1Char(' ') +
               c.savedBeside.join(QStringLiteral(", ")) + QStringLiteral(". ") + holds + QLatin1Char(' ') +
               howTo)
                  .toStdString());
}

INSTANTIATE_TEST_SUITE_P(
    Folders, RefusedStoreBeside,
    testing::Values(
        RefusedBesideCase{"damagedWithNone", RefusedFile::Damaged, true, {}},
        RefusedBesideCase{"damagedWithOne",
                          RefusedFile::Damaged,
                          true,
                          {QStringLiteral("Quorvantell.storedata.saved-beside-2026-03-04-050607")}},
        RefusedBesideCase{"fifoWithTwo",
                          RefusedFile::Fifo,
                          false,
                          {QStringLiteral("Quorvantell.storedata.saved-beside-2026-03-04-050607"),
                           QStringLiteral("Quorvantell.storedata.saved-beside-2026-03-04-050607-2")}}),
    [](const testing::TestParamInfo<RefusedBesideCase>& info) { return std::string(info.param.name); });

namespace {

// A refusal's error alert, shown for real.
struct RealRefusalCase {
    const char* name;
    std::function<void(const QString& storeFile)> refuse;
};

class RealRefusal : public AppDelegateTest, public testing::WithParamInterface<RealRefusalCase> {};

} // namespace

// The refusals' alerts, shown for real: one button, OK, the default, with the focus.
TEST_P(RealRefusal, HasOnlyOKFocused) {
    Alerts::setScripted(false);
    RealAlert alert;
    answerTheNextRealAlert(&alert, QString::fromLatin1(GetParam().name));
    GetParam().refuse(storeFile());
    Alerts::setScripted(true);
    expectOnlyOKFocused(alert);
    EXPECT_EQ(shownMessageBox(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Alerts, RealRefusal,
    testing::Values(
        RealRefusalCase{
            "running-copy-not-raised",
            [](const QString& storeFile) {
                stepAsideFor({storeFile, storeFile + QStringLiteral(".lock"), 4242, false, true}, false);
            }},
        // As the store stack reports a refused store, whose process then ends.
        RealRefusalCase{"refused-store-with-files-saved-beside",
                        [](const QString& storeFile) {
                            const QString folder = QFileInfo(storeFile).absolutePath();
                            QDir().mkpath(folder);
                            for (const QString& name :
                                 {storeFile, storeFile + QStringLiteral(".saved-beside-2026-03-04-050607"),
                                  storeFile + QStringLiteral(".saved-beside-2026-03-04-050607-2")}) {
                                QFile file(name);
                                file.open(QIODevice::WriteOnly);
                                file.write("<?xml version=\"1.0\"?>\n<database>\n<databaseInfo>");
                            }
                            StoreStack stack;
                            StoreError error;
                            if (stack.buildContext(&error) == nullptr)
                                Alerts::showError(error.description, setupErrorDetails(error));
                        }}),
    [](const testing::TestParamInfo<RealRefusalCase>& info) {
        return QString::fromLatin1(info.param.name).remove('-').toStdString();
    });

TEST(OpeningText, NamesTheSizeInMegabytesOnceThereIsOne) {
    const std::pair<qint64, const char*> cases[] = {
        {-1, "Opening the store…"}, {0, "Opening the store…"},        {499'999, "Opening the store…"},
        {500'000, "Opening 1 MB…"}, {828'465'208, "Opening 828 MB…"}, {828'500'000, "Opening 829 MB…"}};
    for (const auto& [bytes, text] : cases)
        EXPECT_EQ(MainWindow::openingText(bytes), QString::fromUtf8(text)) << bytes;
}

// ---- the quit after a session's save that allowed no questions ----

namespace {

struct QuietSessionCase {
    const char* name;
    bool sessionMayAsk;
    bool changedSince; // the user went on working after the session's save
    bool asks;
};

class QuietSessionQuit : public StoreFileMemoryTest, public testing::WithParamInterface<QuietSessionCase> {};

} // namespace

// A logout that allows no questions whose save fails: the quit that follows asks nothing either (an alert
// would hold the logout until someone clicks it); it tells on standard error and ends. A session that
// allowed questions, or a user who went on working since, is asked as before.
TEST_P(QuietSessionQuit, AsksNothingAfterASessionsSaveThatAllowedNoQuestions) {
    const QuietSessionCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(launchUntilOpen());
    addPendingSeason();
    // Every save fails from here, and so does the whole store's rescue elsewhere.
    delegate->managedObjectContext()->failNextWrites(1000);
    const CapturedConsole console;
    delegate->commitSessionData(c.sessionMayAsk);
    ASSERT_TRUE(Alerts::shown().isEmpty());
    if (c.changedSince)
        delegate->managedObjectContext()->insertNewObject(QStringLiteral("Season"))->setValue(
            QStringLiteral("id"), QStringLiteral("S2"));

    const AppDelegate::TerminateReply reply = delegate->applicationShouldTerminate();

    EXPECT_EQ(Alerts::shown().size(), c.asks ? 1 : 0) << console.text().toStdString();
    if (c.asks)
        return;
    EXPECT_EQ(reply, AppDelegate::TerminateNow);
    EXPECT_TRUE(console.text().contains(QStringLiteral("while quitting"))) << console.text().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Sessions, QuietSessionQuit,
                         testing::Values(QuietSessionCase{"noQuestionsAllowed", false, false, false},
                                         QuietSessionCase{"questionsAllowed", true, false, true},
                                         QuietSessionCase{"changedSinceTheSessionsSave", false, true, true}),
                         [](const testing::TestParamInfo<QuietSessionCase>& info) {
                             return std::string(info.param.name);
                         });

// A logout that allows questions (the session manager's Interact Any or Errors) saves as a quit does, and
// asks the session manager for interaction only where a question is to be asked: a save that asks nothing
// never asks for it (its request waits for the grant inside the session manager's connection). Without a
// grant asked for, the quit that follows asks nothing either.
TEST_F(StoreFileMemoryTest, ASessionsSaveAsksForInteractionOnlyWhereAQuestionIsAsked) {
    ASSERT_NO_FATAL_FAILURE(launchUntilOpen());
    addPendingSeason();
    int interactionAsked = 0;
    delegate->commitSessionData([&interactionAsked] {
        ++interactionAsked;
        return true;
    });
    EXPECT_EQ(interactionAsked, 0);
    EXPECT_FALSE(delegate->managedObjectContext()->hasChanges()) << "the session's save wrote the change";
    EXPECT_TRUE(Alerts::shown().isEmpty());

    // The whole save fails from here, and a quit's question would follow: still nothing asked of the session.
    delegate->managedObjectContext()->insertNewObject(QStringLiteral("Season"))->setValue(QStringLiteral("id"),
                                                                                            QStringLiteral("S2"));
    delegate->managedObjectContext()->failNextWrites(1000);
    const CapturedConsole console;
    delegate->commitSessionData([&interactionAsked] {
        ++interactionAsked;
        return false;
    });
    EXPECT_EQ(delegate->applicationShouldTerminate(), AppDelegate::TerminateNow);
    EXPECT_TRUE(Alerts::shown().isEmpty()) << console.text().toStdString();
}

// ---- a restore of a file whose games a page had not settled ----

namespace {

// A game of S1 between the Gulls (G, at home) and the Foxes (F) on one day, its result as given.
Game gameOf(const QString& id, qint64 number, const QDateTime& day) {
    Game game;
    game.ID = id;
    game.seasonID = QStringLiteral("S1");
    game.game_number = number;
    game.homeID = QStringLiteral("G");
    game.visitorID = QStringLiteral("F");
    game.date = day;
    game.dateString = formatGameDate(day);
    return game;
}

class RestoreOfUnsettledGames : public StoreFileMemoryTest {
protected:
    // A session that saved a settled game 1, then recorded the lines of game 2 (a win of the Gulls' pitcher
    // allowing 1, and a hitter's 3 runs) on a page that had not settled the game when it was killed: only
    // its recovery file holds them, with game 2 still as it was made, 0-0 and undecided.
    void killedSessionWithUnsettledGame() {
        const auto session = sessionBefore();
        ASSERT_NE(session, nullptr);
        StoreError error;
        Game one = gameOf(QStringLiteral("G1"), 1, day);
        one.winnerID = QStringLiteral("F");
        one.loserID = QStringLiteral("G");
        one.lPitcherID = QStringLiteral("P1");
        one.home_score = 0;
        one.visitor_score = 4;
        one.winner_score = 4;
        one.loser_score = 0;
        writeGameToRow(one, *session->insertNewObject(QStringLiteral("Game")));
        addPitching(*session, QStringLiteral("G1"), 4, false);
        // Game 3, lost by the Gulls' P1, whose only line is deleted after the save.
        Game three = one;
        three.ID = QStringLiteral("G3");
        three.game_number = 3;
        writeGameToRow(three, *session->insertNewObject(QStringLiteral("Game")));
        const ManagedObjectPtr lineOfThree = addPitching(*session, QStringLiteral("G3"), 4, false);
        // Game 4, made before any line of it (as the Schedule page and a schedule's import make games):
        // without lines and without a result, it contradicts nothing.
        writeGameToRow(gameOf(QStringLiteral("G4"), 4, day), *session->insertNewObject(QStringLiteral("Game")));
        ASSERT_TRUE(session->save(&error));
        session->deleteObject(lineOfThree);
        writeGameToRow(gameOf(QStringLiteral("G2"), 2, day), *session->insertNewObject(QStringLiteral("Game")));
        addPitching(*session, QStringLiteral("G2"), 1, true);
        HitterGame hitting;
        hitting.gameID = QStringLiteral("G2");
        hitting.teamID = QStringLiteral("G");
        hitting.opponentID = QStringLiteral("F");
        hitting.playerID = QStringLiteral("H1");
        hitting.game_date = day;
        hitting.r = 3;
        writeHitterGameToRow(hitting, *session->insertNewObject(QStringLiteral("HittingGame")));
        ASSERT_TRUE(session->writeRecovery());
        ASSERT_TRUE(session->waitForRecovery(std::chrono::seconds(30)));
        storedGameOne = one;
    }
    // The Gulls' pitcher P1 in the game, allowing `runs`, with the win or the loss.
    ManagedObjectPtr addPitching(ManagedObjectContext& session, const QString& game, qint64 runs, bool win) const {
        PitcherGame line;
        line.gameID = game;
        line.teamID = QStringLiteral("G");
        line.opponentID = QStringLiteral("F");
        line.playerID = QStringLiteral("P1");
        line.game_date = day;
        line.r = runs;
        (win ? line.w : line.l) = 1;
        const ManagedObjectPtr row = session.insertNewObject(QStringLiteral("PitchingGame"));
        writePitcherGameToRow(line, *row);
        return row;
    }
    bool storesGame(const QString& id) {
        const RowList games = delegate->managedObjectContext()->fetch(FetchRequest(QStringLiteral("Game")));
        return std::any_of(games.begin(), games.end(),
                           [&](const ManagedObjectPtr& row) { return row->stringValue(QStringLiteral("id")) == id; });
    }
    Game storedGame(const QString& id) {
        for (const ManagedObjectPtr& row : delegate->managedObjectContext()->fetch(FetchRequest(QStringLiteral("Game"))))
            if (row->stringValue(QStringLiteral("id")) == id)
                return *gameFromRow(row);
        ADD_FAILURE() << "no game " << id.toStdString();
        return {};
    }

    const QDateTime day{QDate(1927, 4, 12), QTime(12, 0), Qt::UTC};
    Game storedGameOne;
    const KeptPrompts prompts;
};

QStringList resultWords(const Game& game) {
    return {game.winnerID, game.loserID, game.wPitcherID, game.lPitcherID,
            QString::number(game.home_score), QString::number(game.visitor_score),
            QString::number(game.winner_score), QString::number(game.loser_score), game.date.toString(Qt::ISODate)};
}

} // namespace

// Restore of a file written while the Entry page held a game unsettled (as today's files may): the game
// is derived again from its lines before the restored store is saved, as leaving the page would have; a
// game that agrees with its lines is left exactly as it was; a game whose last line was deleted goes, its
// season having no schedule file, as leaving the page takes it; a game made before any line stays.
TEST_F(RestoreOfUnsettledGames, SettlesTheGamesWhoseLinesDisagreeBeforeTheSave) {
    ASSERT_NO_FATAL_FAILURE(killedSessionWithUnsettledGame());
    Alerts::primeAnswer(0); // Restore
    ASSERT_NO_FATAL_FAILURE(launchUntilOpen());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !delegate->managedObjectContext()->isSaving(); }, 30'000));
    ASSERT_FALSE(delegate->managedObjectContext()->hasChanges()) << "the restored store was saved";

    // The Gulls at home scored their hitter's 3 (the Foxes have no pitching line); the Foxes the 1 allowed.
    Game settled = gameOf(QStringLiteral("G2"), 2, day);
    settled.winnerID = QStringLiteral("G");
    settled.loserID = QStringLiteral("F");
    settled.wPitcherID = QStringLiteral("P1");
    settled.home_score = 3;
    settled.visitor_score = 1;
    settled.winner_score = 3;
    settled.loser_score = 1;
    EXPECT_EQ(resultWords(storedGame(QStringLiteral("G2"))), resultWords(settled));
    EXPECT_EQ(resultWords(storedGame(QStringLiteral("G1"))), resultWords(storedGameOne));
    EXPECT_FALSE(storesGame(QStringLiteral("G3"))) << "a game without lines kept its result";
    EXPECT_EQ(resultWords(storedGame(QStringLiteral("G4"))), resultWords(gameOf(QStringLiteral("G4"), 4, day)))
        << "a game without lines or result was changed";
}
