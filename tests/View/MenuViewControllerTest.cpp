/*
 * Tests the side menu that switches pages in the main window's split view. With the real window,
 * it checks which page opens first from the stored StartPage and LastPage values, that opening
 * waits for the event loop and for any modal alert, that every button reaches its page, how wide
 * the menu and page are, and how closing saves the Settings choices. A second fixture builds the
 * menu alone over a QSplitter, with a factory that makes RecordingPage objects. This lets tests
 * read the order of the view hooks, count the pages made, and check highlighting, refused switches
 * and keyboard use. Tests read and write UserDefaults directly to set up and check stored choices.
 */
#include "MenuViewController.h"
#include "AppDelegate.h"
#include "MainWindow.h"
#include "Page.h"
#include "PageFactory.h"
#include "Support/QStringPrinter.h"
#include "ViewFixture.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QSplitter>
#include <memory>
#include <optional>
#include <tuple>

namespace {

// Polls the event loop until the menu has a current page; returns false if that does not happen
// within qWaitFor's default timeout.
bool waitForStartPage(const MenuViewController* menu) {
    return QTest::qWaitFor([menu] { return menu->currentPage() != nullptr; });
}

// Collects the Qt warnings printed while it lives, so a test can show the console stays quiet.
class WarningCatcher {
public:
    // Clears what an earlier catcher collected before installing the handler, so warnings() holds
    // only messages from this catcher's lifetime; the handler it replaces is kept so the
    // destructor can put it back.
    WarningCatcher() {
        warnings().clear();
        m_previous = qInstallMessageHandler(&WarningCatcher::collect);
    }
    // Restores the handler that was active before this catcher, so later messages reach it again.
    ~WarningCatcher() { qInstallMessageHandler(m_previous); }
    // A function-local static gives the plain function pointer collect, which cannot carry state,
    // a list to append to.
    static QStringList& warnings() {
        static QStringList caught;
        return caught;
    }

private:
    // Keeps warnings, criticals and fatals and drops debug and info messages, so ordinary logging
    // does not fail a test that expects silence; caught messages are not passed on to the previous
    // handler.
    static void collect(QtMsgType type, const QMessageLogContext&, const QString& message) {
        if (type != QtDebugMsg && type != QtInfoMsg)
            warnings().append(message);
    }
    QtMessageHandler m_previous;
};

// Reads the text colour a button draws its title with; a missing button yields an invalid QColor,
// which compares unequal to any real colour, so the expectation fails instead of crashing.
QColor titleColorOf(const QWidget* root, const QString& button) {
    const QAbstractButton* found = root->findChild<QAbstractButton*>(button);
    return found ? found->palette().color(QPalette::ButtonText) : QColor();
}

// ---- the start page, in the real window ----

class MenuWindowTest : public ViewFixture {
protected:
    // A fresh AppDelegate for each test; MainWindow takes it by reference, so it must outlive
    // every window, which holds because windows are locals gone before TearDown resets it.
    void SetUp() override {
        ViewFixture::SetUp();
        delegate = std::make_unique<AppDelegate>();
    }
    void TearDown() override {
        delegate.reset();
        ViewFixture::TearDown();
    }

    // Shows the window without waiting: the start page arrives later through the event loop, so
    // callers use waitForStartPage before touching it.
    std::unique_ptr<MainWindow> openWindow() {
        auto window = std::make_unique<MainWindow>(*delegate);
        window->show();
        return window;
    }

    std::unique_ptr<AppDelegate> delegate;
};

// startPage and lastPage are written to UserDefaults only when set; page is the object name
// expected as the split view's second widget, button the menu button expected highlighted,
// storedLastPage the LastPage value after opening.
struct StartPageCase {
    const char* name;
    std::optional<qint64> startPage;
    std::optional<qint64> lastPage;
    const char* page;
    const char* button;
    qint64 storedLastPage;
};

class StartPageChoice : public MenuWindowTest, public testing::WithParamInterface<StartPageCase> {};

TEST_P(StartPageChoice, OpensThePageHighlightsItsButtonAndRemembersIt) {
    const StartPageCase& c = GetParam();
    if (c.startPage)
        UserDefaults::setInteger(QStringLiteral("StartPage"), *c.startPage);
    if (c.lastPage)
        UserDefaults::setInteger(QStringLiteral("LastPage"), *c.lastPage);

    auto window = openWindow();
    MenuViewController* menu = window->menuViewController();
    ASSERT_TRUE(waitForStartPage(menu));

    // The split view holds exactly the menu and one page; switching replaces the second widget
    // rather than adding one.
    EXPECT_EQ(window->splitView()->count(), 2);
    EXPECT_EQ(window->splitView()->widget(1)->objectName(), QString::fromLatin1(c.page));
    EXPECT_TRUE(menu->currentPage()->isVisible());
    EXPECT_EQ(UserDefaults::integer(QStringLiteral("LastPage")), c.storedLastPage);
    EXPECT_EQ(titleColorOf(menu, QString::fromLatin1(c.button)), MenuViewController::selectedTitleColor());
    EXPECT_EQ(menu->previousButton()->objectName(), QString::fromLatin1(c.button));
}

// StartPage 1 to 12 opens that page and stores it as LastPage; 13 means the last visited page, so
// 13 with LastPage 8 opens Schedule and stores 8. With 13, a LastPage that is missing, 0, 13 or -1
// falls back to Settings and stores 1; StartPage 0, 14 or -3 also opens Settings. The Leaderboard
// case shows a fixed StartPage ignores LastPage 8.
INSTANTIATE_TEST_SUITE_P(
    StartPages, StartPageChoice,
    testing::Values(
        StartPageCase{"NothingStored", std::nullopt, std::nullopt, "SettingsID", "settingsButton", 1},
        StartPageCase{"Settings", 1, std::nullopt, "SettingsID", "settingsButton", 1},
        StartPageCase{"Entry", 2, std::nullopt, "EntryID", "entryButton", 2},
        StartPageCase{"Seasons", 3, std::nullopt, "SeasonsID", "seasonsButton", 3},
        StartPageCase{"Teams", 4, std::nullopt, "TeamsID", "teamsButton", 4},
        StartPageCase{"Leaderboard", 5, 8, "LeaderboardID", "leaderboardButton", 5},
        StartPageCase{"EditGames", 6, std::nullopt, "EditGamesID", "gameEditingButton", 6},
        StartPageCase{"Standings", 7, std::nullopt, "StandingsID", "standingsButton", 7},
        StartPageCase{"Schedule", 8, std::nullopt, "ScheduleID", "scheduleButton", 8},
        StartPageCase{"DataScaling", 9, std::nullopt, "DataScalingID", "dataScalingButton", 9},
        StartPageCase{"TopFive", 10, std::nullopt, "TopFiveID", "topFiveButton", 10},
        StartPageCase{"BoxScore", 11, std::nullopt, "BoxScoreID", "boxScoreButton", 11},
        StartPageCase{"Validation", 12, std::nullopt, "ValidationID", "validationButton", 12},
        StartPageCase{"LastVisitedSchedule", 13, 8, "ScheduleID", "scheduleButton", 8},
        StartPageCase{"LastVisitedValidation", 13, 12, "ValidationID", "validationButton", 12},
        StartPageCase{"LastVisitedZeroIsSettings", 13, 0, "SettingsID", "settingsButton", 1},
        StartPageCase{"LastVisitedNothingStored", 13, std::nullopt, "SettingsID", "settingsButton", 1},
        StartPageCase{"LastVisitedTooHigh", 13, 13, "SettingsID", "settingsButton", 1},
        StartPageCase{"LastVisitedNegative", 13, -1, "SettingsID", "settingsButton", 1},
        StartPageCase{"Zero", 0, 8, "SettingsID", "settingsButton", 1},
        StartPageCase{"Fourteen", 14, 8, "SettingsID", "settingsButton", 1},
        StartPageCase{"Negative", -3, std::nullopt, "SettingsID", "settingsButton", 1}),
    [](const testing::TestParamInfo<StartPageCase>& info) { return std::string(info.param.name); });

// Opening alone must neither create the page nor write LastPage; only after the event loop turns
// does StartPage 3 open Seasons.
TEST_F(MenuWindowTest, StartPageWaitsForTheEventLoop) {
    UserDefaults::setInteger(QStringLiteral("StartPage"), 3);
    auto window = openWindow();
    // Nothing is shown until the one-shot timer has fired.
    EXPECT_EQ(window->menuViewController()->currentPage(), nullptr);
    EXPECT_FALSE(UserDefaults::contains(QStringLiteral("LastPage")));
    ASSERT_TRUE(waitForStartPage(window->menuViewController()));
    EXPECT_EQ(window->menuViewController()->currentPage()->objectName(), QStringLiteral("SeasonsID"));
}

// While an application-modal dialog is up, the menu keeps putting off its start page: after 400 ms
// there is neither a page nor a previous button, and only closing the dialog lets Settings open.
TEST_F(MenuWindowTest, StartPageWaitsUntilAModalAlertIsAnswered) {
    QDialog alert;
    alert.setWindowModality(Qt::ApplicationModal);
    alert.show(); // as a store error at launch would be
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&alert));
    auto window = openWindow();
    QTest::qWait(400); // several turns of the timer
    EXPECT_EQ(window->menuViewController()->currentPage(), nullptr);
    EXPECT_EQ(window->menuViewController()->previousButton(), nullptr);

    alert.close();
    ASSERT_TRUE(waitForStartPage(window->menuViewController()));
    EXPECT_EQ(window->menuViewController()->currentPage()->objectName(), QStringLiteral("SettingsID"));
}

// Starting from Settings, each click must replace the shown page with its own and leave it
// visible; Settings comes last to show switching back to the start page.
TEST_F(MenuWindowTest, EveryButtonReachesItsPage) {
    auto window = openWindow();
    MenuViewController* menu = window->menuViewController();
    ASSERT_TRUE(waitForStartPage(menu));
    const std::pair<const char*, const char*> buttons[] = {
        {"entryButton", "EntryID"},           {"seasonsButton", "SeasonsID"},
        {"teamsButton", "TeamsID"},           {"leaderboardButton", "LeaderboardID"},
        {"gameEditingButton", "EditGamesID"}, {"standingsButton", "StandingsID"},
        {"scheduleButton", "ScheduleID"},     {"dataScalingButton", "DataScalingID"},
        {"topFiveButton", "TopFiveID"},       {"boxScoreButton", "BoxScoreID"},
        {"validationButton", "ValidationID"}, {"settingsButton", "SettingsID"},
    };
    for (const auto& [button, page] : buttons) {
        click(menu, QString::fromLatin1(button));
        EXPECT_EQ(window->splitView()->widget(1)->objectName(), QString::fromLatin1(page)) << button;
        EXPECT_TRUE(window->splitView()->widget(1)->isVisible()) << button;
        EXPECT_EQ(window->splitView()->count(), 2);
    }
}

// The menu is as wide as its heading and titles need at any window size, and the page takes the rest;
// dragged narrower, it stops before a title is cut.
TEST_F(MenuWindowTest, MenuTakesTheWidthOfItsTitlesAndThePageTheRest) {
    auto window = openWindow();
    MenuViewController* menu = window->menuViewController();
    ASSERT_TRUE(waitForStartPage(menu));
    QSplitter* split = window->splitView();
    // Checks only visible direct children, since a hidden widget has no width to judge; a title
    // narrower than its size hint would be cut off.
    const auto expectTitlesWhole = [menu](const char* when) {
        for (const QWidget* title : menu->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (title->isVisible()) {
                EXPECT_GE(title->width(), title->sizeHint().width())
                    << when << ": " << title->objectName().toStdString();
            }
        }
    };
    // At the default inside size and a larger one, the menu must sit at exactly its size hint and
    // the page take the rest, e.g. a splitter 1280 wide with a 200-wide menu and a 4-wide handle
    // leaves the page 1076.
    for (const QSize inside : {QSize(1280, 800), QSize(1600, 1000)}) {
        window->resize(inside);
        // Lets the resize and the splitter's layout settle before widths are read.
        QCoreApplication::processEvents();
        EXPECT_EQ(menu->width(), menu->sizeHint().width()) << inside.width();
        EXPECT_EQ(split->widget(1)->width(), split->width() - menu->width() - split->handleWidth());
        expectTitlesWhole("at its width");
    }

    // Handle 1 lies between the menu (widget 0) and the page; dragging it left by half the menu's
    // width asks for a menu too narrow for its titles, which must still be whole afterwards.
    QSplitterHandle* divider = split->handle(1);
    const QPoint from = divider->rect().center();
    const QPoint to = from - QPoint(menu->width() / 2, 0);
    QTest::mousePress(divider, Qt::LeftButton, {}, from);
    QTest::mouseMove(divider, to);
    QTest::mouseRelease(divider, Qt::LeftButton, {}, to);
    QCoreApplication::processEvents();
    expectTitlesWhole("dragged narrower");
}

// Choosing a start-page radio writes nothing by itself; closing the window must save the shown
// Settings page's choices, so StartPage becomes 8, the Schedule number.
TEST_F(MenuWindowTest, ClosingTheWindowLetsTheShownPageKeepItsChoices) {
    auto window = openWindow();
    ASSERT_TRUE(waitForStartPage(window->menuViewController()));
    click(window.get(), QStringLiteral("startPageSchedule")); // a radio alone saves nothing
    ASSERT_FALSE(UserDefaults::contains(QStringLiteral("StartPage")));

    EXPECT_TRUE(window->close());
    EXPECT_EQ(UserDefaults::integer(QStringLiteral("StartPage")), 8);
}

// An inserted Season with one failing save, and answer 1 primed for the alert, set up a close that
// is cancelled; the window stays open with Settings visible, yet the name format choice from
// LastFirstButton is already stored as 2.
TEST_F(MenuWindowTest, ACancelledCloseKeepsThePageShownAndItsChoicesSaved) {
    auto window = openWindow();
    ASSERT_TRUE(waitForStartPage(window->menuViewController()));
    click(window.get(), QStringLiteral("LastFirstButton"));
    auto row = delegate->managedObjectContext()->insertNewObject(QStringLiteral("Season"));
    row->setValue(QStringLiteral("id"), QStringLiteral("S1"));
    delegate->managedObjectContext()->failNextSaves(1);
    Alerts::primeAnswer(1); // Cancel

    EXPECT_FALSE(window->close());
    EXPECT_EQ(UserDefaults::integer(QStringLiteral("NameFormat")), 2);
    EXPECT_EQ(window->menuViewController()->currentPage()->objectName(), QStringLiteral("SettingsID"));
    EXPECT_TRUE(window->menuViewController()->currentPage()->isVisible());
}

// Leaving Settings for Entry saves the start-page choice, StartPage 8, and stores LastPage 2 for
// Entry; a second window over the same stored values then opens Schedule.
TEST_F(MenuWindowTest, StartPageChosenOnSettingsOpensAtTheNextLaunch) {
    auto window = openWindow();
    ASSERT_TRUE(waitForStartPage(window->menuViewController()));
    ASSERT_EQ(window->menuViewController()->currentPage()->objectName(), QStringLiteral("SettingsID"));

    click(window.get(), QStringLiteral("startPageSchedule"));
    click(window.get(), QStringLiteral("entryButton")); // leaving Settings saves it
    EXPECT_EQ(UserDefaults::integer(QStringLiteral("StartPage")), 8);
    EXPECT_EQ(UserDefaults::integer(QStringLiteral("LastPage")), 2);
    // Destroys the first window before the second one is built and reads the stored values.
    window.reset();

    auto relaunched = openWindow();
    ASSERT_TRUE(waitForStartPage(relaunched->menuViewController()));
    EXPECT_EQ(relaunched->menuViewController()->currentPage()->objectName(), QStringLiteral("ScheduleID"));
}

// ---- switching, with pages that record their hooks ----

class RecordingPage : public Page {
public:
    // A Page that appends "<objectName> <hook>" to a log the fixture owns, once for each of the
    // four hooks it overrides; the log must outlive the page.
    RecordingPage(const QString& identifier, QStringList* log, QWidget* parent)
        : Page(identifier, parent), m_log(log) {}
    void viewDidLoad() override { record("viewDidLoad"); }
    void viewWillAppear() override { record("viewWillAppear"); }
    void viewDidAppear() override { record("viewDidAppear"); }
    void viewWillDisappear() override { record("viewWillDisappear"); }

private:
    void record(const char* hook) { m_log->append(objectName() + QLatin1Char(' ') + QLatin1String(hook)); }
    QStringList* m_log;
};

class MenuSwitchTest : public ViewFixture {
protected:
    // Builds the menu alone: the factory counts each page made and returns a RecordingPage named
    // by pageIdentifier; the plain second widget fills the page slot until the menu replaces it.
    // The log is cleared after the start page so each test sees only its own hooks.
    void SetUp() override {
        ViewFixture::SetUp();
        splitView = std::make_unique<QSplitter>();
        // The menu is parented by the splitter through addWidget, so this raw pointer is never
        // deleted separately.
        menu = new MenuViewController(splitView.get(), [this](int pageNumber, QWidget* parent) -> Page* {
            ++pagesMade;
            return new RecordingPage(pageIdentifier(pageNumber), &log, parent);
        });
        splitView->addWidget(menu);
        splitView->addWidget(new QWidget);
        splitView->resize(1280, 800);
        splitView->show();
        menu->viewDidLoad();
        ASSERT_TRUE(waitForStartPage(menu));
        log.clear();
    }
    void TearDown() override {
        // Destroying the splitter deletes the menu and its children before ViewFixture's own
        // teardown runs.
        splitView.reset();
        ViewFixture::TearDown();
    }

    QString shownPage() const { return splitView->widget(1)->objectName(); }
    QColor colorOf(const char* button) const { return titleColorOf(menu, QString::fromLatin1(button)); }
    void clickButton(const char* button) { click(menu, QString::fromLatin1(button)); }

    std::unique_ptr<QSplitter> splitView;
    MenuViewController* menu = nullptr;
    QStringList log;
    int pagesMade = 0;
};

// Twelve pages from twelve factory calls, all made by the time the start page shows; Settings
// serves both page numbers 0 and 1, so viewItem 0 and 1 are one object.
TEST_F(MenuSwitchTest, EveryPageIsMadeOnceAndSettingsFillsPagesZeroAndOne) {
    EXPECT_EQ(pagesMade, 12);
    EXPECT_EQ(menu->numberOfViews(), 12);
    EXPECT_EQ(menu->viewItem(0), menu->viewItem(1));
    for (int pageNumber = 1; pageNumber <= 12; ++pageNumber)
        EXPECT_EQ(menu->viewItem(pageNumber)->objectName(), pageIdentifier(pageNumber));
}

// A page's viewDidLoad runs only the first time it is shown: Seasons loads on its first visit, and
// on the return from Teams only its appear hooks run. The outgoing page's viewWillDisappear always
// precedes the incoming page's hooks.
TEST_F(MenuSwitchTest, HooksRunInOrderAndAPageLoadsOnlyOnce) {
    clickButton("seasonsButton");
    EXPECT_EQ(log, QStringList({"SettingsID viewWillDisappear", "SeasonsID viewDidLoad",
                                "SeasonsID viewWillAppear", "SeasonsID viewDidAppear"}));
    log.clear();

    clickButton("teamsButton");
    clickButton("seasonsButton");
    EXPECT_EQ(log,
              QStringList({"SeasonsID viewWillDisappear", "TeamsID viewDidLoad", "TeamsID viewWillAppear",
                           "TeamsID viewDidAppear", "TeamsID viewWillDisappear", "SeasonsID viewWillAppear",
                           "SeasonsID viewDidAppear"}));
}

// QPointer would turn null if the page were deleted, so this shows switching away only hides the
// page; the same object returns and is still viewItem 3.
TEST_F(MenuSwitchTest, APageSwitchedAwayFromStaysAliveAndComesBackTheSame) {
    clickButton("seasonsButton");
    QPointer<Page> seasons = menu->currentPage();
    clickButton("teamsButton");
    ASSERT_FALSE(seasons.isNull());
    EXPECT_FALSE(seasons->isVisible());
    EXPECT_EQ(splitView->count(), 2);
    clickButton("seasonsButton");
    EXPECT_EQ(menu->currentPage(), seasons.data());
    EXPECT_EQ(menu->viewItem(3), seasons.data());
}

// The selected colour moves with each click and the old button returns to the plain title colour;
// LastPage then holds 12, the Validation number.
TEST_F(MenuSwitchTest, HighlightFollowsTheChosenButton) {
    EXPECT_EQ(colorOf("settingsButton"), MenuViewController::selectedTitleColor());
    clickButton("leaderboardButton");
    EXPECT_EQ(colorOf("leaderboardButton"), MenuViewController::selectedTitleColor());
    EXPECT_EQ(colorOf("settingsButton"), MenuViewController::titleColor());
    clickButton("validationButton");
    EXPECT_EQ(colorOf("validationButton"), MenuViewController::selectedTitleColor());
    EXPECT_EQ(colorOf("leaderboardButton"), MenuViewController::titleColor());
    EXPECT_EQ(UserDefaults::integer(QStringLiteral("LastPage")), 12);
}

// Re-clicking the shown page runs its disappear and appear hooks on the same object without
// viewDidLoad or any Qt warning, keeps two widgets, and writes LastPage again (7 for Standings)
// after the test removed it.
TEST_F(MenuSwitchTest, ClickingTheShownPageShowsItAgainAndStoresLastPage) {
    clickButton("standingsButton");
    UserDefaults::remove(QStringLiteral("LastPage"));
    log.clear();

    WarningCatcher catcher;
    clickButton("standingsButton");
    EXPECT_EQ(WarningCatcher::warnings(), QStringList());
    EXPECT_EQ(splitView->count(), 2);
    EXPECT_TRUE(menu->currentPage()->isVisible());
    EXPECT_EQ(shownPage(), QStringLiteral("StandingsID"));
    EXPECT_EQ(log, QStringList({"StandingsID viewWillDisappear", "StandingsID viewWillAppear",
                                "StandingsID viewDidAppear"}));
    EXPECT_EQ(colorOf("standingsButton"), MenuViewController::selectedTitleColor());
    EXPECT_EQ(colorOf("settingsButton"), MenuViewController::titleColor());
    EXPECT_EQ(UserDefaults::integer(QStringLiteral("LastPage")), 7);
}

// While orphanSearchRunning is true a click changes nothing: no hooks run, LastPage stays 1,
// Settings keeps the highlight, and the refusal label says why. Once the flag is false, the same
// click switches to Entry, hides the label and stores LastPage 2.
TEST_F(MenuSwitchTest, NoSwitchWhileTheOrphanSearchRuns) {
    orphanSearchRunning = true;
    clickButton("entryButton");
    EXPECT_EQ(shownPage(), QStringLiteral("SettingsID"));
    EXPECT_TRUE(log.isEmpty());
    EXPECT_EQ(UserDefaults::integer(QStringLiteral("LastPage")), 1);
    EXPECT_EQ(colorOf("settingsButton"), MenuViewController::selectedTitleColor());
    EXPECT_NE(colorOf("entryButton"), MenuViewController::selectedTitleColor());
    const auto* refused = menu->findChild<QLabel*>(QStringLiteral("pageSwitchRefusedLabel"));
    ASSERT_NE(refused, nullptr);
    EXPECT_FALSE(refused->isHidden()) << "the menu says why nothing happened";
    EXPECT_EQ(refused->text(),
              QStringLiteral("The Validation search is still running: wait for it to finish."));

    orphanSearchRunning = false;
    clickButton("entryButton");
    EXPECT_EQ(shownPage(), QStringLiteral("EntryID"));
    EXPECT_TRUE(refused->isHidden());
    EXPECT_EQ(UserDefaults::integer(QStringLiteral("LastPage")), 2);
}

// The splitter's window must be active before key clicks and focus changes reach the buttons.
TEST_F(MenuSwitchTest, PageButtonsWorkFromTheKeyboard) {
    splitView->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(splitView.get()));
    control<QWidget>(menu, QStringLiteral("settingsButton"))->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    EXPECT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("entryButton"))
        << "Tab walks the menu";
    // Space, Return and the keypad's Enter each press the focused button; the keys then go to the
    // page shown, so one more Space does not switch again.
    const std::tuple<const char*, Qt::Key, const char*> steps[] = {
        {"entryButton", Qt::Key_Space, "EntryID"},
        {"seasonsButton", Qt::Key_Return, "SeasonsID"},
        {"teamsButton", Qt::Key_Enter, "TeamsID"},
    };
    // Each press moves focus to the page shown, so every step focuses its own button first.
    for (const auto& [button, key, page] : steps) {
        control<QWidget>(menu, QString::fromLatin1(button))->setFocus();
        QTest::keyClick(QApplication::focusWidget(), key);
        EXPECT_EQ(shownPage(), QString::fromLatin1(page)) << button;
        EXPECT_EQ(colorOf(button), MenuViewController::selectedTitleColor()) << button;
        EXPECT_EQ(QApplication::focusWidget(), menu->currentPage()) << button;
    }
}

} // namespace
