// File > Save in the real main window while a page stays shown: what the save writes is what leaving
// the page would write, read back from the store file as a new launch (after a kill) would find it.
#include "AnotherProgramsSave.h"
#include "AppDelegate.h"
#include "GameDate.h"
#include "MainWindowFixture.h"
#include "RecordRow.h"
#include "ScheduleListing.h"
#include "StoreFileReading.h"
#include "StoredTestLeague.h"
#include "TestLeague.h"
#include "TwoClubs.h"
#include "UserDefaults.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QRadioButton>
#include <QTableView>

namespace {

// A game's result as the store file holds it.
struct StoredResult {
    QString winnerID, loserID, wPitcherID, lPitcherID;
    qint64 homeScore, visitorScore, winnerScore, loserScore;
    bool operator==(const StoredResult&) const = default;
};

StoredResult resultOf(const ManagedObjectPtr& game) {
    return {
        game->stringValue(QStringLiteral("winner_id")),    game->stringValue(QStringLiteral("loser_id")),
        game->stringValue(QStringLiteral("w_pitcher_id")), game->stringValue(QStringLiteral("l_pitcher_id")),
        game->intValue(QStringLiteral("home_score")),      game->intValue(QStringLiteral("visitor_score")),
        game->intValue(QStringLiteral("winner_score")),    game->intValue(QStringLiteral("loser_score"))};
}

void PrintTo(const StoredResult& r, std::ostream* out) {
    *out << "winner " << r.winnerID.toStdString() << ", loser " << r.loserID.toStdString() << ", W "
         << r.wPitcherID.toStdString() << ", L " << r.lPitcherID.toStdString() << ", home " << r.homeScore
         << " visitor " << r.visitorScore << ", winner " << r.winnerScore << " loser " << r.loserScore;
}

class FileSaveTest : public MainWindowFixture {
protected:
    void TearDown() override {
        fileReading.closeFileContexts();
        MainWindowFixture::TearDown();
    }

    void openWindow() {
        openWindowOver([this] { storeTestLeague(clubs.league); });
    }

    // ---- the user's hands ----
    // The item of this title, as a click on it sends it, with what the choice loads.
    void choose(const QString& popupName, const QString& title) {
        auto* popup = page()->findChild<QComboBox*>(popupName);
        ASSERT_NE(popup, nullptr) << popupName.toStdString();
        ASSERT_TRUE(popup->isEnabled()) << popupName.toStdString();
        const int index = popup->findText(title);
        ASSERT_GE(index, 0) << popupName.toStdString() << " has no " << title.toStdString();
        popup->setCurrentIndex(index);
        emit popup->activated(index);
        waitForSeasonLoad();
    }
    void type(const QString& fieldName, const QString& text) {
        auto* field = page()->findChild<QLineEdit*>(fieldName);
        ASSERT_NE(field, nullptr) << fieldName.toStdString();
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, text);
    }
    void typeLine(const QStringList& values) {
        for (qsizetype i = 0; i < values.size(); ++i)
            type(QStringLiteral("TextField%1").arg(i + 1), values[i]);
    }
    void press(const QString& name) {
        click(page(), name);
        waitForSeasonLoad();
    }
    // On the Entry page: the pitcher's line with its decision box ticked, recorded.
    void recordPitching(const QString& pitcher, const QStringList& counts, const QString& decisionBox) {
        choose(QStringLiteral("pitchersPopup"), pitcher);
        typeLine(counts);
        press(decisionBox);
        press(QStringLiteral("recordButton"));
    }
    // A click on the row of the shown table whose cell in `column` reads `text`.
    void clickRowReading(const QString& tableName, int column, const QString& text) {
        auto* table = page()->findChild<QTableView*>(tableName);
        ASSERT_NE(table, nullptr) << tableName.toStdString();
        for (int row = 0; row < table->model()->rowCount(); ++row) {
            const QModelIndex index = table->model()->index(row, column);
            if (index.data().toString() != text)
                continue;
            table->scrollTo(index);
            QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualRect(index).center());
            return;
        }
        FAIL() << tableName.toStdString() << " has no row reading " << text.toStdString();
    }
    // The Entry page showing the Gulls against the Foxes in 1927, game 1.
    void openEntryPageAtGameOne() {
        openWindow();
        go("entryButton");
        choose(QStringLiteral("seasonPopup"), QStringLiteral("1927"));
        choose(QStringLiteral("teamPopup"), QStringLiteral("Harbor City Gulls"));
        choose(QStringLiteral("opponentPopup"), QStringLiteral("Ridgeport Foxes"));
        type(QStringLiteral("gameNumberTextField"), QStringLiteral("1"));
    }
    // On the Entry page at game 1, a new game with the Gulls at home: Hollis's win, recorded.
    void recordHollisWinInGameOne() {
        openEntryPageAtGameOne();
        Alerts::primeAnswer(0);
        recordPitching(QStringLiteral("Cy Hollis"), {"9", "6", "1", "4", "2", "2", "0", "0", "0", "0", "0"},
                       QStringLiteral("winCheckbox"));
        ASSERT_EQ(Alerts::shown().size(), 1); // which club is at home
    }
    // File > Save, as its menu item or Ctrl+S sends it, until the store file is written.
    void saveFromTheFileMenu() {
        auto* save = window->findChild<QAction*>(QStringLiteral("SaveAction"));
        ASSERT_NE(save, nullptr);
        ASSERT_TRUE(save->isEnabled());
        save->trigger();
        delegate->managedObjectContext()->waitForSaves();
    }

    // ---- the store file ----
    std::vector<ManagedObjectPtr> gamesInFile() {
        return fileReading.rowsInFile(storeFile(), QStringLiteral("Game"), QStringLiteral("season_id"),
                                      clubs.league.season->ID);
    }
    ManagedObjectPtr gameInFile(qint64 number) {
        for (const ManagedObjectPtr& game : gamesInFile())
            if (game->intValue(QStringLiteral("game_number")) == number)
                return game;
        return nullptr;
    }
    QString storeFile() const { return delegate->storeStack().storeFile(); }

    // The page is left after the save: it has nothing more to settle, so the file stays as saved.
    void expectLeavingWritesNothingMore() {
        const QByteArray saved = StoreFileReading::digestOf(storeFile());
        go("settingsButton");
        EXPECT_TRUE(changedGameIDs.isEmpty());
        EXPECT_EQ(StoreFileReading::digestOf(storeFile()), saved) << "leaving wrote the store again";
    }

    TwoClubs clubs;
    StoreFileReading fileReading;
};

} // namespace

// A W pitching line recorded on the Entry page, then File > Save without leaving: the file's game names
// its winner, its winning pitcher and its scores, as leaving the page would have written them. The page
// goes on recording into the same game, and leaving it later writes nothing more.
TEST_F(FileSaveTest, TheEntryPagesLinesReachTheFileWithTheirGamesResult) {
    openEntryPageAtGameOne();
    // Quill scores 5; the new game asks which club is at home: the Gulls.
    choose(QStringLiteral("hittersPopup"), QStringLiteral("Ada Quill"));
    typeLine({"4", "5", "2", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0"});
    Alerts::primeAnswer(0);
    press(QStringLiteral("recordButton"));
    // Hollis wins, allowing 2.
    recordPitching(QStringLiteral("Cy Hollis"), {"9", "6", "1", "4", "2", "2", "0", "0", "0", "0", "0"},
                   QStringLiteral("winCheckbox"));
    ASSERT_EQ(Alerts::shown().size(), 1);

    saveFromTheFileMenu();

    const std::vector<ManagedObjectPtr> games = gamesInFile();
    ASSERT_EQ(games.size(), 1u);
    EXPECT_EQ(games.front()->stringValue(QStringLiteral("home_id")), clubs.gulls->ID);
    EXPECT_EQ(resultOf(games.front()),
              (StoredResult{clubs.gulls->ID, clubs.foxes->ID, clubs.hollis->ID, kUndefined, 5, 2, 5, 2}));
    const auto pitching = fileReading.rowsInFile(storeFile(), QStringLiteral("PitchingGame"),
                                                 QStringLiteral("player_id"), clubs.hollis->ID);
    ASSERT_EQ(pitching.size(), 1u);
    EXPECT_EQ(pitching.front()->stringValue(QStringLiteral("game_id")),
              games.front()->stringValue(QStringLiteral("id")));

    // The Foxes' side joins the same game, which asks nothing more: Vance loses, allowing 5.
    press(QStringLiteral("swapTeamAndOpponentButton"));
    recordPitching(QStringLiteral("Eli Vance"), {"8", "7", "2", "3", "5", "5", "0", "0", "0", "0", "0"},
                   QStringLiteral("lossCheckbox"));
    EXPECT_EQ(Alerts::shown().size(), 1);
    saveFromTheFileMenu();
    ASSERT_EQ(gamesInFile().size(), 1u);
    const StoredResult saved = resultOf(gameInFile(1));
    EXPECT_EQ(saved, (StoredResult{clubs.gulls->ID, clubs.foxes->ID, clubs.hollis->ID, clubs.vance->ID, 5, 2,
                                   5, 2}));

    expectLeavingWritesNothingMore();
    EXPECT_EQ(resultOf(gameInFile(1)), saved);
}

// Edit Games derives a game's result at the edit, but the game a moved line leaves empty goes only when
// it is settled: File > Save settles it too.
TEST_F(FileSaveTest, AnEditOnTheEditGamesPageReachesTheFileWithTheGamesItSettles) {
    TestLeague& l = clubs.league;
    const GamePtr game1 = l.addGame(1, QDate(1927, 4, 12), clubs.gulls, clubs.foxes);
    const GamePtr game2 = l.addGame(2, QDate(1927, 4, 13), clubs.foxes, clubs.gulls);
    l.addPitching(game1, clubs.hollis, {.ip = 9, .h = 6, .er = 3, .r = 3, .w = 1, .gs = 1});
    l.addHitting(game2, clubs.quill, {.ab = 4, .r = 5, .h = 2});
    openWindow();
    go("gameEditingButton");
    choose(QStringLiteral("seasonPopup"), QStringLiteral("1927"));
    choose(QStringLiteral("teamPopup"), QStringLiteral("Harbor City Gulls"));
    press(QStringLiteral("pitchingButton"));
    choose(QStringLiteral("playerPopup"), QStringLiteral("Cy Hollis"));
    auto* lines = page()->findChild<QTableView*>(QStringLiteral("pGamesTable"));
    ASSERT_NE(lines, nullptr);
    ASSERT_EQ(lines->model()->rowCount(), 1);
    QTest::mouseClick(lines->viewport(), Qt::LeftButton, {},
                      lines->visualRect(lines->model()->index(0, 1)).center());
    // Hollis's win moves from game 1 to game 2.
    type(QStringLiteral("TextField20"), QStringLiteral("2"));
    press(QStringLiteral("updateButton"));

    saveFromTheFileMenu();

    EXPECT_EQ(gameInFile(1), nullptr) << "game 1 has no line left";
    const ManagedObjectPtr stored = gameInFile(2);
    ASSERT_NE(stored, nullptr);
    // The Foxes are at home: they scored the 3 Hollis allowed, the Gulls Quill's 5.
    const StoredResult saved = resultOf(stored);
    EXPECT_EQ(saved,
              (StoredResult{clubs.gulls->ID, clubs.foxes->ID, clubs.hollis->ID, kUndefined, 3, 5, 5, 3}));

    expectLeavingWritesNothingMore();
    EXPECT_EQ(gameInFile(1), nullptr);
    EXPECT_EQ(resultOf(gameInFile(2)), saved);
}

// A full disk while File > Save writes the Entry page's games: one alert, in the words a page's own
// save uses, and the changes stay for the next save, which writes them.
TEST_F(FileSaveTest, AFailedSaveOfTheEntryPagesGamesIsToldOnceAndKeepsThem) {
    recordHollisWinInGameOne();
    ManagedObjectContext* context = delegate->managedObjectContext();
    // Every write fails, as on a full disk, for as many saves as one File > Save could start.
    context->failNextWrites(3);

    saveFromTheFileMenu();

    ASSERT_EQ(Alerts::shown().size(), 2);
    EXPECT_EQ(Alerts::shown()[1].question.message, QStringLiteral("Could not save your changes."));
    EXPECT_TRUE(Alerts::shown()[1].question.informative.contains(
        QStringLiteral("This copy keeps them, and its next save that succeeds writes them.")));
    EXPECT_TRUE(context->hasChanges());
    EXPECT_TRUE(gamesInFile().empty());

    context->failNextWrites(0);
    saveFromTheFileMenu();
    ASSERT_EQ(gamesInFile().size(), 1u);
    EXPECT_EQ(resultOf(gamesInFile().front()).wPitcherID, clubs.hollis->ID);
}

// Another program replaced the store file while the Entry page held a recorded line: File > Save leaves
// the other's file exactly as it is, writes the whole store with the line beside it, and says so,
// naming both files, in one question.
TEST_F(FileSaveTest, AStoreFileReplacedBehindTheProgramIsLeftAndTheChangesAreSavedBesideIt) {
    recordHollisWinInGameOne();
    const QByteArray others = "another program's store\n";
    ASSERT_TRUE(replaceByAnotherProgramsSave(storeFile(), others));

    saveFromTheFileMenu();

    QFile left(storeFile());
    ASSERT_TRUE(left.open(QIODevice::ReadOnly));
    EXPECT_EQ(left.readAll(), others);
    const QDir folder = QFileInfo(storeFile()).dir();
    const QStringList beside = folder.entryList(
        {QFileInfo(storeFile()).fileName() + QStringLiteral(".saved-beside-*")}, QDir::Files);
    ASSERT_EQ(beside.size(), 1) << folder.entryList().join(' ').toStdString();
    const QString besideFile = folder.filePath(beside.front());
    const auto games = fileReading.rowsInFile(besideFile, QStringLiteral("Game"), QStringLiteral("season_id"),
                                              clubs.league.season->ID);
    ASSERT_EQ(games.size(), 1u);
    EXPECT_EQ(games.front()->stringValue(QStringLiteral("w_pitcher_id")), clubs.hollis->ID);

    ASSERT_EQ(Alerts::shown().size(), 2);
    const Alerts::Shown& told = Alerts::shown()[1];
    EXPECT_EQ(told.kind, QStringLiteral("ask"));
    EXPECT_EQ(told.question.buttons, QStringList{QStringLiteral("OK")});
    EXPECT_TRUE(told.question.message.contains(QStringLiteral("saved beside")))
        << told.question.message.toStdString();
    EXPECT_TRUE(told.question.informative.contains(storeFile())) << told.question.informative.toStdString();
    EXPECT_TRUE(told.question.informative.contains(besideFile)) << told.question.informative.toStdString();
    EXPECT_FALSE(delegate->managedObjectContext()->hasChanges());
}

// The Schedule page keeps a home club set with its radio button, and a date picked without Update, in
// its listing until it is left: File > Save writes both, the date to the game's lines too.
TEST_F(FileSaveTest, TheSchedulePagesChangedGamesReachTheFile) {
    TestLeague& l = clubs.league;
    const GamePtr game1 = l.addGame(1, QDate(1927, 4, 12), clubs.gulls, clubs.foxes);
    const GamePtr game2 = l.addGame(2, QDate(1927, 4, 13), clubs.foxes, clubs.gulls);
    l.addHitting(game2, clubs.quill, {.ab = 4, .r = 1, .h = 2});
    openWindow();
    go("scheduleButton");
    choose(QStringLiteral("seasonPopup"), QStringLiteral("1927"));

    clickRowReading(QStringLiteral("ScheduleTable"), GameColumn, QStringLiteral("1"));
    auto* foxesAtHome = page()->findChild<QRadioButton*>(QStringLiteral("team2Button"));
    ASSERT_NE(foxesAtHome, nullptr);
    ASSERT_TRUE(foxesAtHome->text().contains(QStringLiteral("Foxes")));
    press(QStringLiteral("team2Button"));
    clickRowReading(QStringLiteral("ScheduleTable"), GameColumn, QStringLiteral("2"));
    auto* picker = page()->findChild<QDateEdit*>(QStringLiteral("dateChangePicker"));
    ASSERT_NE(picker, nullptr);
    picker->setDate(QDate(1927, 5, 2));
    ASSERT_EQ(gameInFile(1)->stringValue(QStringLiteral("home_id")), clubs.gulls->ID) << "written early";

    saveFromTheFileMenu();

    EXPECT_EQ(gameInFile(1)->stringValue(QStringLiteral("home_id")), clubs.foxes->ID);
    EXPECT_EQ(gameInFile(1)->stringValue(QStringLiteral("visitor_id")), clubs.gulls->ID);
    EXPECT_EQ(gameDay(gameInFile(2)->dateValue(QStringLiteral("date"))), QDate(1927, 5, 2));
    const auto hitting = fileReading.rowsInFile(storeFile(), QStringLiteral("HittingGame"),
                                                QStringLiteral("player_id"), clubs.quill->ID);
    ASSERT_EQ(hitting.size(), 1u);
    EXPECT_EQ(gameDay(hitting.front()->dateValue(QStringLiteral("date"))), QDate(1927, 5, 2));

    expectLeavingWritesNothingMore();
}

// A name format chosen with its radio button on the Settings page is kept only when the page is left
// or a check box is clicked: File > Save keeps it too.
TEST_F(FileSaveTest, TheSettingsPagesChoiceIsKept) {
    openWindow();
    go("settingsButton");
    const qint64 before = UserDefaults::storedInteger(QStringLiteral("NameFormat")).value_or(0);
    const QString other =
        before == 2 ? QStringLiteral("FirstFirstButton") : QStringLiteral("LastFirstButton");
    auto* radio = page()->findChild<QRadioButton*>(other);
    ASSERT_NE(radio, nullptr);
    radio->click();
    ASSERT_EQ(UserDefaults::storedInteger(QStringLiteral("NameFormat")).value_or(0), before);

    saveFromTheFileMenu();

    EXPECT_EQ(UserDefaults::storedInteger(QStringLiteral("NameFormat")), before == 2 ? 1 : 2);
}
