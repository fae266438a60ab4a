// Every page in the real main window, at its default size and a larger one, over a season of real
// clubs: no club name and no number may be cut in any table cell or label the user sees, and no column
// of a table waits behind its horizontal scroll bar.
#include "AppDelegate.h"
#include "MainWindow.h"
#include "MainWindowFixture.h"
#include "MenuViewController.h"
#include "Page.h"
#include "StoredTestLeague.h"
#include "TestLeague.h"
#include "ViewFixture.h"

#include <QAbstractItemModel>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTabBar>
#include <QTableView>
#include <QTextLayout>
#include <algorithm>
#include <functional>
#include <memory>

namespace {

// The clubs of a recent major-league season, as the franchise list names them today.
struct Club {
    QString league, division, city, nickname;
};

std::vector<Club> currentClubs() {
    QFile file(QStringLiteral(QV_SHARED_DATA_DIR "/CurrentNames.csv"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    std::vector<Club> clubs;
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        const QStringList fields = line.trimmed().split(QLatin1Char(','));
        if (fields.size() < 11 || !fields[8].isEmpty() || fields[0] == QLatin1String("CURR_FRANCH_ID"))
            continue; // only franchises still playing under the name
        const QString division = fields[3] == QLatin1String("E")   ? QStringLiteral("east")
                                 : fields[3] == QLatin1String("C") ? QStringLiteral("central")
                                                                   : QStringLiteral("west");
        clubs.push_back({fields[2].toLower(), division, fields[4], fields[5]});
    }
    return clubs;
}

// Thirty clubs with players of long names, over a thousand games (four-digit numbers), some of them
// with lines that do not add up, so the game checks have findings to show.
struct RealSeason {
    TestLeague league{QStringLiteral("2019")};
    std::vector<Club> clubs = currentClubs();

    RealSeason() {
        for (const Club& club : clubs)
            league.addTeam(club.city, club.nickname, club.league, club.division);
        const QStringList lastNames = {QStringLiteral("Wojciechowski-Encarnación de los Santos"),
                                       QStringLiteral("Kiner-Falefa"), QStringLiteral("Santander"),
                                       QStringLiteral("Castellanos")};
        std::vector<PlayerPtr> hitters, pitchers;
        for (size_t t = 0; t < league.teams.size(); ++t) {
            const TeamPtr& team = league.teams[t];
            hitters.push_back(
                league.addPlayer(team, QStringLiteral("Christopher"), lastNames[qsizetype(t % 4)]));
            pitchers.push_back(league.addPlayer(team, QStringLiteral("Bartholomew"),
                                                QStringLiteral("Montgomery-Hernández"), 1));
        }
        const int clubCount = int(league.teams.size());
        for (int number = 1; number <= 1210; ++number) {
            const int home = number % clubCount;
            const int visitor =
                (number * 7 + 3) % clubCount == home ? (home + 1) % clubCount : (number * 7 + 3) % clubCount;
            const GamePtr game = league.addGame(number, QDate(2019, 3, 28).addDays(number / 15),
                                                league.teams[size_t(home)], league.teams[size_t(visitor)]);
            league.play(game, 10 + number % 7, number % 5);
            // A decided game names its pitchers of record, as an imported schedule does.
            game->wPitcherID = pitchers[size_t(home)]->ID;
            game->lPitcherID = pitchers[size_t(visitor)]->ID;
            if (number % 40 != 0)
                continue;
            addLines(game, {home, visitor}, hitters, pitchers);
        }
        // The first club meets the club of the longest name once more, so its lines list that name.
        const int longest = int(std::max_element(league.teams.begin(), league.teams.end(),
                                                 [](const TeamPtr& a, const TeamPtr& b) {
                                                     return fullName(a).size() < fullName(b).size();
                                                 }) -
                                league.teams.begin());
        const GamePtr game =
            league.addGame(1211, QDate(2019, 9, 29), league.teams[0], league.teams[size_t(longest)]);
        league.play(game, 3, 2);
        addLines(game, {0, longest}, hitters, pitchers);
        // The hitter of the longest name typed more doubles than hits there: a finding that names him.
        league.hitting[league.hitting.size() - 2]->dou = 4;
    }

    static QString fullName(const TeamPtr& team) { return team->city + QLatin1Char(' ') + team->name; }

    void addLines(const GamePtr& game, std::initializer_list<int> sides,
                  const std::vector<PlayerPtr>& hitters, const std::vector<PlayerPtr>& pitchers) {
        for (int side : sides) {
            league.addHitting(game, hitters[size_t(side)], {.ab = 5, .r = 2, .h = 3, .rbi = 2, .hr = 1});
            league.addPitching(game, pitchers[size_t(side)],
                               {.ip = 9, .h = 12, .bb = 4, .so = 11, .er = 6, .r = 7, .gs = 1});
        }
    }
};

// ---- what the user sees ----

bool isNumber(const QString& text) {
    static const QRegularExpression number(QStringLiteral("^[-+]?[0-9][0-9.,:/ -]*$|^\\.[0-9]+$"));
    return number.match(text.trimmed()).hasMatch();
}

struct CutText {
    QString where, text;
};

// The text as a cell of the view draws it in `room` pixels across and `height` down: on one line, or,
// in a view that wraps, over the lines that fit. True when all of it shows.
bool cellShowsWhole(const QTableView* view, const QFontMetrics& metrics, const QString& text, int room,
                    int height) {
    if (metrics.horizontalAdvance(text) <= room)
        return true;
    if (!view->wordWrap())
        return false;
    QTextLayout layout(text, view->font());
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    qreal needed = 0;
    bool fits = true;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(room);
        needed += line.height();
        fits = fits && line.naturalTextWidth() <= room;
    }
    layout.endLayout();
    return fits && needed <= height;
}

class Watcher {
public:
    explicit Watcher(const std::vector<Club>& clubs) {
        // A player's team shows as its tag after the name: "Castellanos (TIG)".
        for (const Club& club : clubs)
            m_names << club.city << club.nickname
                    << QStringLiteral("(%1)").arg(club.nickname.left(3).toUpper());
    }

    bool matters(const QString& text) const {
        if (isNumber(text))
            return true;
        for (const QString& name : m_names)
            if (text.contains(name))
                return true;
        return false;
    }

    // A number cut at all is misread; a longer text may lose letters (its tooltip holds it whole) as
    // long as every club name and tag in it stays whole.
    bool losesWhatMatters(const QString& text, const QString& shown) const {
        if (shown == text)
            return false;
        if (isNumber(text))
            return true;
        for (const QString& name : m_names)
            if (text.contains(name) && !shown.contains(name))
                return true;
        return false;
    }

    // The cells of a table whose text does not fit its cell.
    void walkTable(const QTableView* view, std::vector<CutText>& cut) const {
        const QAbstractItemModel* model = view->model();
        if (model == nullptr)
            return;
        const QRect inView = view->viewport()->rect();
        const int margin = 2 * (view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1);
        const int firstRow = std::max(0, view->rowAt(inView.top()));
        int lastRow = view->rowAt(inView.bottom());
        if (lastRow < 0)
            lastRow = model->rowCount() - 1;
        for (int column = 0; column < model->columnCount(); ++column) {
            if (view->isColumnHidden(column))
                continue;
            for (int row = firstRow; row <= lastRow; ++row) {
                const QModelIndex index = model->index(row, column);
                const QString text = index.data(Qt::DisplayRole).toString();
                if (text.isEmpty() || !matters(text))
                    continue;
                const QRect cell = view->visualRect(index);
                const QVariant fontData = index.data(Qt::FontRole);
                const QFontMetrics metrics(fontData.isValid() ? fontData.value<QFont>() : view->font());
                // A cell past the view's edge is reached by the scroll bar; one cut at the edge of a
                // view that cannot scroll is lost.
                const bool scrolls = view->horizontalScrollBar()->isVisible();
                const int room = (scrolls ? cell.width() : cell.intersected(inView).width()) - margin;
                if (cellShowsWhole(view, metrics, text, room, cell.height()))
                    continue;
                if (losesWhatMatters(text, metrics.elidedText(text, view->textElideMode(), room)))
                    cut.push_back(
                        {view->objectName() + QStringLiteral(" row %1 col %2").arg(row).arg(column), text});
            }
        }
    }

    void walkLabel(const QLabel* label, std::vector<CutText>& cut) const {
        const QString text = label->text();
        if (text.isEmpty() || label->wordWrap() || Qt::mightBeRichText(text) || !matters(text))
            return;
        // Blanks that pad a row of figures on the right are nothing to read.
        QString inked = text;
        while (inked.endsWith(QLatin1Char(' ')))
            inked.chop(1);
        if (label->fontMetrics().horizontalAdvance(inked) > shownWidth(label))
            cut.push_back({QStringLiteral("label ") + label->objectName(), text});
    }

    // The width of the label's contents left to see across: a scroll area or page narrower than the
    // label hides its right end (rows above or below the view are only scrolled away).
    static int shownWidth(const QWidget* label) {
        QRect shown = label->contentsRect();
        QPoint offset;
        for (const QWidget* child = label; child->parentWidget() != nullptr; child = child->parentWidget()) {
            offset += child->pos();
            const QRect parent = child->parentWidget()->rect().translated(-offset);
            shown.setLeft(std::max(shown.left(), parent.left()));
            shown.setRight(std::min(shown.right(), parent.right()));
        }
        return std::max(0, shown.width());
    }

    std::vector<CutText> walk(const QWidget* page) const {
        std::vector<CutText> cut;
        for (const QTableView* view : page->findChildren<QTableView*>())
            if (view->isVisible())
                walkTable(view, cut);
        for (const QLabel* label : page->findChildren<QLabel*>())
            if (label->isVisible())
                walkLabel(label, cut);
        return cut;
    }

private:
    QStringList m_names;
};

// ---- the pages ----

constexpr int kLargeWidth = 1600;

class RealWindowFixture;

struct PageCase {
    const char* name;
    const char* button;
    // Brings the page to the state it is mostly seen in, once the season is chosen.
    std::function<void(RealWindowFixture&)> toMainState;
};

void PrintTo(const PageCase& c, std::ostream* out) {
    *out << c.name;
}

struct WindowSize {
    const char* name;
    QSize size;
};

struct RealWindowCase {
    PageCase page;
    WindowSize size;
};

class RealWindowFixture : public MainWindowFixture {
protected:
    void SetUp() override {
        ViewFixture::SetUp();
        ASSERT_EQ(season.clubs.size(), 30u);
        openWindowOver([this] { storeTestLeague(season.league); });
    }

public:
    template <typename T> T* find(const char* name) const {
        return page()->findChild<T*>(QString::fromLatin1(name));
    }
    void choose(const char* popupName, int index) {
        auto* popup = find<QComboBox>(popupName);
        ASSERT_NE(popup, nullptr) << popupName;
        ASSERT_LT(index, popup->count()) << popupName;
        popup->setCurrentIndex(index);
        emit popup->activated(index); // as a user's choice, which the pages listen for
        QCoreApplication::processEvents();
        waitForSeasonLoad();
    }
    // Chooses the first entry of the popup whose text holds `text`.
    void chooseHolding(const char* popupName, const QString& text) {
        auto* popup = find<QComboBox>(popupName);
        ASSERT_NE(popup, nullptr) << popupName;
        const int index = popup->findText(text, Qt::MatchContains);
        ASSERT_GE(index, 0) << popupName << ": " << text.toStdString();
        choose(popupName, index);
    }
    void press(const char* name) {
        auto* button = find<QAbstractButton>(name);
        ASSERT_NE(button, nullptr) << name;
        if (button->isEnabled())
            button->click();
        QCoreApplication::processEvents();
        waitForSeasonLoad();
    }
    void tick(const char* name) {
        auto* box = find<QAbstractButton>(name);
        ASSERT_NE(box, nullptr) << name;
        if (!box->isChecked())
            box->click();
        QCoreApplication::processEvents();
    }
    void selectRow(const char* tableName, int row) {
        auto* table = find<QTableView>(tableName);
        ASSERT_NE(table, nullptr) << tableName;
        table->selectRow(row);
        QCoreApplication::processEvents();
    }
    // Every column of the table lies whole in its view before any scrolling across.
    static void expectColumnsInView(const QTableView* table) {
        const std::string name = table->objectName().toStdString();
        EXPECT_FALSE(table->horizontalScrollBar()->isVisible()) << name << " scrolls across";
        const QHeaderView* header = table->horizontalHeader();
        const QAbstractItemModel& model = *table->model();
        for (int column = 0; column < model.columnCount(); ++column) {
            const QString title = model.headerData(column, Qt::Horizontal).toString();
            if (table->isColumnHidden(column))
                continue;
            EXPECT_LE(header->sectionPosition(column) + header->sectionSize(column),
                      table->viewport()->width())
                << name << ": column " << title.toStdString() << " is out of view";
        }
    }
    // The scroll area shows the whole width of each of the named widgets: none waits behind a horizontal
    // scroll bar.
    void expectAllInView(const char* areaName, std::initializer_list<const char*> names) {
        auto* area = find<QScrollArea>(areaName);
        ASSERT_NE(area, nullptr) << areaName;
        EXPECT_FALSE(area->horizontalScrollBar()->isVisible()) << areaName << " scrolls across";
        const QWidget* viewport = area->viewport();
        for (const char* name : names) {
            auto* widget = find<QWidget>(name);
            ASSERT_NE(widget, nullptr) << name;
            const QRect shown(widget->mapTo(viewport, QPoint(0, 0)), widget->size());
            EXPECT_GE(shown.left(), 0) << name << " starts out of view";
            EXPECT_LE(shown.right(), viewport->width() - 1) << name << " ends out of view";
        }
    }
    bool isLarge() const { return window->width() >= kLargeWidth; }
    // The button is shown with room for all of its text.
    void expectWhole(const char* name) {
        auto* button = find<QAbstractButton>(name);
        ASSERT_NE(button, nullptr) << name;
        EXPECT_TRUE(button->isVisible()) << name;
        EXPECT_GE(Watcher::shownWidth(button), button->sizeHint().width())
            << name << ": \"" << button->text().toStdString() << "\" is cut";
    }
    // The table shows rows once the page has finished its work.
    void expectRowsShown(const char* tableName) {
        auto* table = find<QTableView>(tableName);
        ASSERT_NE(table, nullptr) << tableName;
        for (int turn = 0; turn < 100 && table->model()->rowCount() == 0; ++turn)
            settle();
        EXPECT_GT(table->model()->rowCount(), 0) << tableName << " is empty";
    }
    // Every row's text in the column shows whole once the row is scrolled into view: the column reads
    // without a scroll bar across and without a tooltip.
    void expectColumnWhole(const char* tableName, const QString& title) {
        auto* table = find<QTableView>(tableName);
        ASSERT_NE(table, nullptr) << tableName;
        const QAbstractItemModel& model = *table->model();
        int column = 0;
        while (column < model.columnCount() && model.headerData(column, Qt::Horizontal).toString() != title)
            ++column;
        ASSERT_LT(column, model.columnCount()) << tableName << " has no column " << title.toStdString();
        ASSERT_GT(model.rowCount(), 0) << tableName << " is empty";
        const int margin =
            2 * (table->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, table) + 1);
        const int shownRight = table->viewport()->width();
        for (int row = 0; row < model.rowCount(); ++row) {
            const QString text = model.index(row, column).data().toString();
            const int room =
                std::min(table->columnViewportPosition(column) + table->columnWidth(column), shownRight) -
                table->columnViewportPosition(column) - margin;
            EXPECT_TRUE(cellShowsWhole(table, table->fontMetrics(), text, room, table->rowHeight(row)))
                << tableName << " row " << row << ": \"" << text.toStdString() << "\" is cut";
        }
    }
    // The popup's list, once open, is wide enough for its longest item.
    void expectListFitsItems(const char* popupName) {
        auto* popup = find<QComboBox>(popupName);
        ASSERT_NE(popup, nullptr) << popupName;
        ASSERT_GT(popup->count(), 1) << popupName;
        popup->showPopup();
        QCoreApplication::processEvents();
        QAbstractItemView* list = popup->view();
        const QFontMetrics metrics(list->font());
        for (int item = 0; item < popup->count(); ++item)
            EXPECT_GE(list->viewport()->width(), metrics.horizontalAdvance(popup->itemText(item)))
                << popupName << ": \"" << popup->itemText(item).toStdString() << "\" is cut in the list";
        popup->hidePopup();
        QCoreApplication::processEvents();
    }
    void settle() {
        for (int i = 0; i < 5; ++i) {
            QCoreApplication::processEvents();
            QTest::qWait(10);
        }
    }
    // The game of a row of a games table, by its number.
    GamePtr gameOfRow(const QAbstractItemModel& model, int row) const {
        for (int column = 0; column < model.columnCount(); ++column)
            if (model.headerData(column, Qt::Horizontal).toString() == QLatin1String("Game")) {
                const int number = model.index(row, column).data().toInt();
                if (number >= 1 && size_t(number) <= season.league.games.size())
                    return season.league.games[size_t(number) - 1];
            }
        ADD_FAILURE() << "no game in row " << row;
        return nullptr;
    }
    void storeLongLineScore(const GamePtr& game) const {
        if (game == nullptr)
            return;
        auto runs = std::make_shared<BoxScoreRuns>();
        runs->seasonID = game->seasonID;
        runs->gameID = game->ID;
        runs->visitor_runs = QStringLiteral("0 1 0  2 0 0  0 0 1  0 0 0  0 0 0  0 1");
        runs->home_runs = QStringLiteral("1 0 0  0 0 12  0 0 0  0 0 0  0 0 0  0 x");
        runs->innings = 17;
        globalDatabase.SaveBoxScoreRunsCD(runs);
    }
    // Pictures to look at by eye, only when asked for: QV_SCREENSHOT_DIR names the folder.
    void grabTo(const QString& name) const {
        const QString folder = qEnvironmentVariable("QV_SCREENSHOT_DIR");
        if (!folder.isEmpty())
            window->grab().save(folder + QStringLiteral("/realwindow-%1.png").arg(name));
    }

    RealSeason season;
};

void chooseSeason(RealWindowFixture& f) {
    if (f.find<QComboBox>("seasonPopup"))
        f.choose("seasonPopup", 1);
}

void nothingMore(RealWindowFixture&) {}

const PageCase kPages[] = {
    {"Settings", "settingsButton", nothingMore},
    {"Entry", "entryButton", nothingMore},
    {"Seasons", "seasonsButton", nothingMore},
    {"Teams", "teamsButton", nothingMore},
    {"LeaderboardTeams", "leaderboardButton",
     [](RealWindowFixture& f) {
         f.press("teamButton");
         f.press("updateButton");
     }},
    {"LeaderboardPlayers", "leaderboardButton",
     [](RealWindowFixture& f) {
         // With no style stored yet, neither Players nor Teams is on and the table stays empty.
         f.press("playerButton");
         f.press("updateButton");
         f.expectRowsShown("leadersTable");
     }},
    {"EditGames", "gameEditingButton",
     [](RealWindowFixture& f) {
         // The first club's hitter has lines, so every column of the line table is filled.
         f.chooseHolding("teamPopup", f.season.clubs[0].nickname);
         f.chooseHolding("playerPopup", QStringLiteral("Christopher"));
         // Every check: the messages of the Pitching check name both clubs of a game.
         for (const char* check :
              {"hittingCheckbox", "pitchingCheckbox", "gameCheckbox", "gameHBPCheckbox", "gameHRCheckbox",
               "gameWalksCheckbox", "gameStrikeoutsCheckbox", "gameHitsCheckbox", "gameRunsCheckbox",
               "gameOpponentCheckbox", "gameTieCheckbox"})
             f.tick(check);
         f.press("redrawButton");
         f.settle();
         for (const char* title : {"Name", "Message"})
             f.expectColumnWhole("ValidationTable", QString::fromLatin1(title));
         f.expectListFitsItems("playerPopup");
     }},
    {"EditGamesPitching", "gameEditingButton",
     [](RealWindowFixture& f) {
         // The pitching table has the most columns of all.
         f.chooseHolding("teamPopup", f.season.clubs[0].nickname);
         f.press("pitchingButton");
         f.chooseHolding("playerPopup", QStringLiteral("Bartholomew"));
         f.settle();
     }},
    {"Standings", "standingsButton", nothingMore},
    {"StandingsPennantRace", "standingsButton", [](RealWindowFixture& f) { f.tick("pennantRaceCheckBox"); }},
    {"Schedule", "scheduleButton",
     [](RealWindowFixture& f) {
         // The last game is the one with the longest club name: the side panel names both clubs.
         auto* games = f.find<QTableView>("ScheduleTable");
         ASSERT_NE(games, nullptr);
         f.selectRow("ScheduleTable", games->model()->rowCount() - 1);
         f.settle();
         for (const char* name : {"team1Button", "team2Button", "updateGameButton", "renumberButton"})
             f.expectWhole(name);
     }},
    {"DataScaling", "dataScalingButton", nothingMore},
    {"TopFive", "topFiveButton",
     [](RealWindowFixture& f) {
         f.press("goButton");
         f.settle();
         // The lists of the first row stand over those of every other row.
         f.expectAllInView("topFiveScrollArea", {"table1", "table2", "table3", "table4", "table5"});
     }},
    {"BoxScore", "boxScoreButton",
     [](RealWindowFixture& f) {
         auto* games = f.find<QTableView>("GamesTable");
         ASSERT_NE(games, nullptr);
         // The game shown went seventeen innings: its line score is at its widest.
         const int row = games->model()->rowCount() - 1;
         f.storeLongLineScore(f.gameOfRow(*games->model(), row));
         f.selectRow("GamesTable", row);
         f.settle();
         // The totals are read beside the innings: they may not wait behind a scroll bar.
         for (const char* name : {"totalsHeader", "visitorScoreTotalsString", "homeScoreTotalsString"}) {
             auto* totals = f.find<QLabel>(name);
             ASSERT_NE(totals, nullptr) << name;
             EXPECT_GE(Watcher::shownWidth(totals), totals->fontMetrics().horizontalAdvance(totals->text()))
                 << name << " is out of view";
         }
         f.expectAllInView("boxScoreScroll", {"lineScore", "battingSection", "pitchingSection"});
     }},
    {"Validation", "validationButton", nothingMore},
};

const WindowSize kSizes[] = {{"Default", QSize(1280, 800)}, {"Large", QSize(kLargeWidth, 1000)}};

std::vector<RealWindowCase> allCases() {
    std::vector<RealWindowCase> cases;
    for (const PageCase& page : kPages)
        for (const WindowSize& size : kSizes)
            cases.push_back({page, size});
    return cases;
}

class RealWindow : public RealWindowFixture, public testing::WithParamInterface<RealWindowCase> {};

TEST_P(RealWindow, ShowsNoCutClubNameOrNumber) {
    const RealWindowCase& c = GetParam();
    window->resize(c.size.size);
    go(c.page.button);
    chooseSeason(*this);
    c.page.toMainState(*this);
    settle();
    grabTo(QStringLiteral("%1-%2").arg(QLatin1String(c.page.name), QLatin1String(c.size.name)));

    const std::vector<CutText> cut = Watcher(season.clubs).walk(page());
    for (const CutText& text : cut)
        ADD_FAILURE() << text.where.toStdString() << ": \"" << text.text.toStdString() << "\" is cut";
    for (const QTableView* table : page()->findChildren<QTableView*>())
        if (table->isVisible())
            expectColumnsInView(table);
}

INSTANTIATE_TEST_SUITE_P(Pages, RealWindow, testing::ValuesIn(allCases()),
                         [](const testing::TestParamInfo<RealWindowCase>& info) {
                             return std::string(info.param.page.name) + info.param.size.name;
                         });

// ---- the window on a small screen ----
// A 1280x800 screen less a panel and a title bar leaves the window 1280x720 inside. Every page lays
// out in it without making the window taller, and every control it shows lies whole inside the
// window: none is cut at an edge where the user cannot reach it. A control in a scroll area counts as
// reachable when the scroll area itself lies inside the window.

constexpr QSize kSmallScreenInside(1280, 720);

// The widget the user reaches a control through: the control, or the scroll area it scrolls in.
const QWidget* reachedThrough(const QWidget* control) {
    for (const QWidget* child = control; child->parentWidget() != nullptr; child = child->parentWidget()) {
        const QWidget* parent = child->parentWidget();
        if (const auto* area = qobject_cast<const QAbstractScrollArea*>(parent->parentWidget()))
            if (parent == area->viewport())
                return reachedThrough(area);
    }
    return control;
}

// The part of the widget its ancestors let the user see, in window coordinates.
QRect shownPart(const QWidget* widget, const QWidget* window) {
    QRect shown(widget->mapTo(window, QPoint(0, 0)), widget->size());
    for (const QWidget* parent = widget->parentWidget(); parent != nullptr; parent = parent->parentWidget())
        shown &= QRect(parent->mapTo(window, QPoint(0, 0)), parent->size());
    return shown;
}

bool isControl(const QWidget* widget) {
    if (const auto* label = qobject_cast<const QLabel*>(widget))
        return !label->text().isEmpty();
    return qobject_cast<const QAbstractButton*>(widget) || qobject_cast<const QComboBox*>(widget) ||
           qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget) ||
           qobject_cast<const QProgressBar*>(widget) || qobject_cast<const QAbstractItemView*>(widget) ||
           qobject_cast<const QTabBar*>(widget);
}

class SmallScreen : public RealWindowFixture, public testing::WithParamInterface<PageCase> {};

TEST_P(SmallScreen, ShowsEveryControlInsideTheWindow) {
    const PageCase& c = GetParam();
    window->resize(kSmallScreenInside);
    go(c.button);
    chooseSeason(*this);
    c.toMainState(*this);
    // The status of a load or a search shows while it runs: it is laid out as it is then.
    for (const char* name : {"statusMessageLabel", "progressBar"})
        if (auto* status = find<QWidget>(name)) {
            if (auto* label = qobject_cast<QLabel*>(status); label != nullptr && label->text().isEmpty())
                label->setText(QStringLiteral("Retrieving Pitching Data"));
            status->show();
        }
    settle();
    grabTo(QStringLiteral("%1-SmallScreen").arg(QLatin1String(c.name)));

    EXPECT_EQ(window->size(), kSmallScreenInside) << "the page makes the window larger";
    const QRect inside = window->rect();
    for (const QWidget* widget : page()->findChildren<QWidget*>()) {
        if (!widget->isVisible() || !isControl(widget))
            continue;
        const QWidget* reached = reachedThrough(widget);
        const QRect whole(reached->mapTo(window.get(), QPoint(0, 0)), reached->size());
        const QRect shown = shownPart(reached, window.get());
        EXPECT_TRUE(inside.contains(whole) && shown == whole)
            << widget->metaObject()->className() << " " << widget->objectName().toStdString()
            << (reached != widget ? " (in " + reached->objectName().toStdString() + ")" : std::string())
            << " is at " << whole.x() << "," << whole.y() << " " << whole.width() << "x" << whole.height()
            << ", shown " << shown.width() << "x" << shown.height() << " of a window " << inside.width()
            << "x" << inside.height();
    }
}

INSTANTIATE_TEST_SUITE_P(Pages, SmallScreen, testing::ValuesIn(kPages),
                         [](const testing::TestParamInfo<PageCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
