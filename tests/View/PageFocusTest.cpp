// Where the keyboard focus goes in the real window: into the page after a page switch, and back to the
// page when the focused button goes grey, never onto the menu, where one more Space switches pages.
#include "AppDelegate.h"
#include "MainWindow.h"
#include "MenuViewController.h"
#include "Page.h"
#include "StoredTestLeague.h"
#include "TestLeague.h"
#include "ViewFixture.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTableWidget>
#include <algorithm>
#include <functional>
#include <memory>

namespace {

// Opens the real main window over the two-league test league so that focus checks run against real
// pages, real buttons and the real menu.
class PageFocusTest : public ViewFixture {
protected:
    // The league is stored and saved, and the seasons read back, before the window is built, so
    // the window opens on data already in the database; both waits must pass before any test
    // touches focus or the current page.
    void SetUp() override {
        ViewFixture::SetUp();
        delegate = std::make_unique<AppDelegate>();
        globalDatabase.SetupMyDatabase();
        storeTestLeague(league);
        globalDatabase.SaveMyDatabase();
        globalDatabase.RetrieveSeasonsCD();
        window = std::make_unique<MainWindow>(*delegate);
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        ASSERT_TRUE(QTest::qWaitFor([this] { return menu()->currentPage() != nullptr; }));
    }
    void TearDown() override {
        // Waits up to ten seconds for the orphan search to finish before the window goes, so no
        // search is still running when its window is destroyed.
        QTRY_VERIFY_WITH_TIMEOUT(!orphanSearchRunning, 10000);
        // The window is destroyed before the delegate because it was built from a reference to it.
        window.reset();
        delegate.reset();
        ViewFixture::TearDown();
    }

public:
    MenuViewController* menu() const { return window->menuViewController(); }
    Page* page() const { return menu()->currentPage(); }
    void go(const char* button) { click(menu(), QString::fromLatin1(button)); }
    template <typename T = QWidget> T* inPage(const char* name) const {
        return control<T>(page(), QString::fromLatin1(name));
    }
    // The focus is on the page or one of its controls.
    bool focusInPage() const {
        const QWidget* focus = QApplication::focusWidget();
        // A null focus or a focus on the menu both give false; the page widget itself counts as in
        // the page.
        return focus != nullptr && (focus == page() || page()->isAncestorOf(focus));
    }
    QString focusName() const {
        // Gives "(none)" for a missing focus, so a failure message still names something.
        return QApplication::focusWidget() ? QApplication::focusWidget()->objectName()
                                           : QStringLiteral("(none)");
    }
    void clickRow(const char* tableName, int row) {
        auto* table = inPage<QTableWidget>(tableName);
        // A failed ASSERT here returns only from this helper, and the calling test goes on.
        ASSERT_LT(row, table->rowCount());
        // Item views take mouse events on their viewport, so the click goes to the centre of the
        // row's first cell there.
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {},
                          table->visualRect(table->model()->index(row, 0)).center());
    }
    void typeInto(const char* name, const QString& text) {
        auto* field = inPage<QLineEdit>(name);
        // Focusing and then selecting all makes the typed text replace what the field held instead
        // of adding to it.
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, text);
    }

protected:
    TestLeague league = TestLeague::twoLeagues();
    std::unique_ptr<AppDelegate> delegate;
    std::unique_ptr<MainWindow> window;
};

TEST_F(PageFocusTest, APageSwitchGivesTheKeysToThePage) {
    // Each of the twelve menu buttons is pressed with Space from the menu itself, which is the
    // case where a focus left on the menu would let one more Space switch pages again.
    for (const char* button : {"entryButton", "seasonsButton", "teamsButton", "leaderboardButton",
                               "gameEditingButton", "standingsButton", "scheduleButton", "dataScalingButton",
                               "topFiveButton", "boxScoreButton", "settingsButton", "validationButton"}) {
        menu()->findChild<QWidget*>(QString::fromLatin1(button))->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        EXPECT_TRUE(focusInPage()) << button << ": " << focusName().toStdString();
    }
    // The loop ends on the Validation button, so this checks where that last switch put the focus.
    EXPECT_EQ(focusName(), QStringLiteral("SeasonDataTable")) << "the Validation page's first control";
}

// A button pressed from the keyboard that goes grey as it acts.
struct GreyingButton {
    // Gives the test its name suffix.
    const char* name;
    // The menu button that opens the page.
    const char* pageButton;
    // Brings the page to the state where the button is enabled.
    std::function<void(PageFocusTest&)> prepare;
    // The page's button that is pressed and should go grey.
    const char* button;
};

class FocusOfAGreyingButton : public PageFocusTest, public testing::WithParamInterface<GreyingButton> {};

TEST_P(FocusOfAGreyingButton, StaysInThePage) {
    const GreyingButton& c = GetParam();
    go(c.pageButton);
    c.prepare(*this);
    auto* button = inPage<QPushButton>(c.button);
    // Without this, a button that was grey from the start would pass the check below without
    // acting.
    ASSERT_TRUE(button->isEnabled());
    button->setFocus();
    QTest::keyClick(button, Qt::Key_Space);
    EXPECT_FALSE(button->isEnabled());
    EXPECT_TRUE(focusInPage()) << focusName().toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Buttons, FocusOfAGreyingButton,
    testing::Values(GreyingButton{"ValidationCheck", "validationButton", [](PageFocusTest&) {},
                                  "checkForOrphansButton"},
                    GreyingButton{"SeasonsUpdateSeason", "seasonsButton",
                                  [](PageFocusTest& t) {
                                      // Choosing a row and changing its game count is what turns
                                      // the Update button on.
                                      t.clickRow("SeasonsTable", 0);
                                      t.typeInto("gamesInSeasonField", QStringLiteral("154"));
                                  },
                                  "updateButtonState"},
                    GreyingButton{"SeasonsUpdateTeam", "seasonsButton",
                                  [](PageFocusTest& t) {
                                      auto* bar = t.inPage<QTabBar>("segmentedControl");
                                      // The second tab of the segmented control shows the team
                                      // part of the Seasons page.
                                      QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(1).center());
                                      auto* seasons = t.inPage<QComboBox>("seasonPopupMenu");
                                      seasons->setFocus();
                                      // Down on the focused popup moves its choice one entry, as a
                                      // user would.
                                      QTest::keyClick(seasons, Qt::Key_Down);
                                      t.clickRow("LeagueTable", 0);
                                      t.typeInto("teamStadiumField", QStringLiteral("Shore Park"));
                                  },
                                  "updateButtonState"}),
    [](const testing::TestParamInfo<GreyingButton>& info) { return std::string(info.param.name); });

// Return in a name field: Add with no row chosen; with a row, Update once the dot shows; else nothing.
struct ReturnInAField {
    const char* name;
    const char* pageButton;
    std::function<void(PageFocusTest&)> prepare; // readies the page so that the field alone decides
    const char* table;
    const char* field;
    // Typed with no row chosen and expected to add a row.
    QString added;
    // Typed over the chosen row and expected to update it.
    QString changed;
    const char* updateButton;
};

class ReturnInANameField : public PageFocusTest, public testing::WithParamInterface<ReturnInAField> {};

TEST_P(ReturnInANameField, AddsOrUpdates) {
    const ReturnInAField& c = GetParam();
    go(c.pageButton);
    c.prepare(*this);
    auto* table = inPage<QTableWidget>(c.table);
    // Reads the first column of every row, which holds the names the test compares.
    auto names = [table] {
        QStringList shown;
        for (int row = 0; row < table->rowCount(); ++row)
            shown.append(table->item(row, 0)->text());
        return shown;
    };
    const int before = table->rowCount();
    typeInto(c.field, c.added);
    QTest::keyClick(inPage(c.field), Qt::Key_Return);
    // Return with no row chosen adds exactly one row.
    EXPECT_EQ(table->rowCount(), before + 1) << "no row chosen: added";

    // Once a row is chosen, Return on unchanged text must neither change the rows nor run an
    // update.
    clickRow(c.table, 0);
    const QStringList chosenRows = names();
    const QString chosen = chosenRows.first();
    // Recorded so the next check compares against the button's state before Return rather than
    // against a fixed value.
    const bool updateWasOn = inPage(c.updateButton)->isEnabled();
    inPage(c.field)->setFocus();
    QTest::keyClick(inPage(c.field), Qt::Key_Return);
    EXPECT_EQ(names(), chosenRows) << "unchanged row: nothing";
    EXPECT_EQ(inPage(c.updateButton)->isEnabled(), updateWasOn) << "unchanged row: no update ran";

    typeInto(c.field, c.changed);
    QTest::keyClick(inPage(c.field), Qt::Key_Return);
    // The same count as after the add: Return on a changed row must update, not add.
    EXPECT_EQ(table->rowCount(), before + 1);
    // The update greys the button, which is how the test tells that it ran.
    EXPECT_FALSE(inPage(c.updateButton)->isEnabled()) << "changed row: updated";
    const QStringList after = names();
    // Contains rather than equals, so a row that shows more than the typed text still counts.
    EXPECT_TRUE(std::any_of(after.begin(), after.end(), [&c](const QString& name) {
        return name.contains(c.changed);
    })) << after.join(QStringLiteral("; ")).toStdString();
    EXPECT_FALSE(after.contains(chosen));
}

// The Teams page with the first team of the first season chosen.
void chooseFirstTeam(PageFocusTest& t) {
    // The season popup is moved before the team popup, in that order.
    for (const char* name : {"seasonPopup", "teamPopup"}) {
        auto* popup = t.inPage<QComboBox>(name);
        popup->setFocus();
        QTest::keyClick(popup, Qt::Key_Down);
    }
}

// Three cases: the season name field, and each of the two player name fields on the Teams page.
INSTANTIATE_TEST_SUITE_P(
    Pages, ReturnInANameField,
    testing::Values(ReturnInAField{"SeasonName", "seasonsButton", [](PageFocusTest&) {}, "SeasonsTable",
                                   "seasonNameField", QStringLiteral("1931"), QStringLiteral("1932"),
                                   "updateButtonState"},
                    ReturnInAField{"TeamsFirstName", "teamsButton",
                                   [](PageFocusTest& t) {
                                       chooseFirstTeam(t);
                                       // The other name field is filled first, so that only the
                                       // field under test decides what Return does.
                                       t.typeInto("lastNameField", QStringLiteral("Wren"));
                                   },
                                   "playerTable", "firstNameField", QStringLiteral("Kit"),
                                   QStringLiteral("Lou"), "updateButton"},
                    ReturnInAField{"TeamsLastName", "teamsButton",
                                   [](PageFocusTest& t) {
                                       chooseFirstTeam(t);
                                       t.typeInto("firstNameField", QStringLiteral("Kit"));
                                   },
                                   "playerTable", "lastNameField", QStringLiteral("Wren"),
                                   QStringLiteral("Lark"), "updateButton"}),
    [](const testing::TestParamInfo<ReturnInAField>& info) { return std::string(info.param.name); });

} // namespace
