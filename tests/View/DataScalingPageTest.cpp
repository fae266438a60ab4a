/*
 * Drives the data-scaling page over one stored season and checks what it shows: the team popup,
 * the hitter and pitcher tables filled by background work, the numbered value fields a chosen
 * player fills, and the Scale button's projection of his counts to a typed number of at-bats or
 * innings. SetUp stores scalingLeague and loads the seasons. Most tests then call openAtTeam,
 * which saves the season choice before opening so the page brings 1927 back, and each team change
 * waits for the background work. Further tests cover sorting, mode switches, the keyboard, refused
 * targets and an untouched store.
 */
#include "DataScalingViewController.h"
#include "StorePageFixture.h"
#include "StoredTestLeague.h"
#include "Support/QStringPrinter.h"
#include "UserDefaults.h"

#include <QCheckBox>
#include <QCryptographicHash>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>

namespace {

// One season with two teams of the same city. The Gulls' players by last name: Adams, Bell (pitcher),
// Hollis (pitcher), Moss (pitcher), Quill, Zane; the Sharks have Tarn alone.
//   Quill   400 AB, 120 H, 25 2B, 10 HR, 40 BB in 2 games     AVG .300  SLG .438  OBP .364  OPS .801
//   Adams   8 AB, 1 H                                          AVG .125
//   Zane    no at-bat, 1 BB                                    AVG .000  OBP 1.000
//   Hollis  45.2 IP (137 outs), 50 SO, 11 ER, 1 W in 2 starts  ERA 2.17; also 3 AB, 1 H
//   Bell    9.0 IP, 9 H, 10 SO                                 ERA 0.00  WHIP 1.00
//   Moss    0.0 IP, 3 H, 2 ER                                  ERA -
TestLeague scalingLeague() {
    TestLeague league(QStringLiteral("1927"));
    const TeamPtr gulls = league.addTeam(QStringLiteral("Harbor City"), QStringLiteral("Gulls"));
    const TeamPtr sharks = league.addTeam(QStringLiteral("Harbor City"), QStringLiteral("Sharks"));
    const PlayerPtr quill = league.addPlayer(gulls, QStringLiteral("Ada"), QStringLiteral("Quill"));
    const PlayerPtr adams = league.addPlayer(gulls, QStringLiteral("Bo"), QStringLiteral("Adams"));
    const PlayerPtr zane = league.addPlayer(gulls, QStringLiteral("Cy"), QStringLiteral("Zane"));
    // The trailing 1 is given only to Hollis, Moss and Bell, the players the table above calls
    // pitchers; they stay out of the hitter list until pitchers are included.
    const PlayerPtr hollis = league.addPlayer(gulls, QStringLiteral("Pat"), QStringLiteral("Hollis"), 1);
    const PlayerPtr moss = league.addPlayer(gulls, QStringLiteral("Lou"), QStringLiteral("Moss"), 1);
    const PlayerPtr bell = league.addPlayer(gulls, QStringLiteral("Ned"), QStringLiteral("Bell"), 1);
    const PlayerPtr tarn = league.addPlayer(sharks, QStringLiteral("Kit"), QStringLiteral("Tarn"));
    const GamePtr first = league.addGame(1, QDate(1927, 4, 12), gulls, sharks);
    const GamePtr second = league.addGame(2, QDate(1927, 4, 13), sharks, gulls);
    // Quill's two lines sum to 400 AB, 120 H, 25 2B, 10 HR and 40 BB. SLG counts 120 + 25 + 3 × 10
    // = 175 bases over 400 = .4375, shown .438. OBP is (120 + 40) / (400 + 40) = .3636, shown
    // .364. OPS is .3636 + .4375 = .8011, shown .801.
    league.addHitting(first, quill, {.ab = 200, .h = 60, .dou = 12, .hr = 5, .bb = 20});
    league.addHitting(second, quill, {.ab = 200, .h = 60, .dou = 13, .hr = 5, .bb = 20});
    // Adams has 8 AB and 1 H across both games, which gives .125.
    league.addHitting(first, adams, {.ab = 4, .h = 1});
    league.addHitting(second, adams, {.ab = 4});
    league.addHitting(first, zane, {.bb = 1});
    league.addHitting(first, hollis, {.ab = 3, .h = 1});
    league.addHitting(first, tarn, {.ab = 4, .h = 2});
    // The digit after the point counts outs: 40.0 + 5.2 makes 40 × 3 + 5 × 3 + 2 = 137 outs, shown
    // as 45⅔, and 11 ER × 27 / 137 = 2.168, shown as 2.17.
    league.addPitching(first, hollis, {.ip = 40.0f, .so = 45, .er = 10, .w = 1, .gs = 1});
    league.addPitching(second, hollis, {.ip = 5.2f, .so = 5, .er = 1, .gs = 1});
    // Bell's WHIP is 9 hits over 9 innings, 1.00; Moss records no out at all, so his rates show as
    // -.
    league.addPitching(second, bell, {.ip = 9.0f, .h = 9, .so = 10});
    league.addPitching(second, moss, {.ip = 0.0f, .h = 3, .er = 2});
    return league;
}

class DataScalingPageTest : public StorePageFixture<DataScalingViewController> {
public:
    DataScalingPageTest() : StorePageFixture({1080, 760}, StoreAtStart::SetUp) {}

    void SetUp() override {
        StorePageFixture::SetUp();
        // The league goes to the store first; the seasons are loaded after resetAppState, so
        // loadedSeasons holds 1927 for every test.
        storeTestLeague(scalingLeague());
        resetAppState();
        globalDatabase.RetrieveSeasonsCD();
    }

    // The page with the season brought back and the team chosen by its popup item.
    void openAtTeam(int teamItem = 1) {
        // SaveSeason on with Season 1 brings back popup item 1, the only season, as the page
        // opens; in the team popup, item 1 is the Gulls and item 2 the Sharks.
        UserDefaults::setInteger(QStringLiteral("SaveSeason"), 1);
        UserDefaults::setInteger(QStringLiteral("Season"), 1);
        openPage();
        waitForLoad();
        chooseTeam(teamItem);
    }

    // The season's records and a team's lists are built in the background; the team popup and the
    // tables wait for them.
    void waitForLoad() { QTRY_VERIFY_WITH_TIMEOUT(!page->computation()->isRunning(), 10000); }
    void chooseTeam(int teamItem) {
        // Chooses by item position rather than title, since two teams can share a title; the
        // tables are read only after the background work ends.
        chooseItem(QStringLiteral("teamPopup"), teamItem);
        waitForLoad();
    }

    QTableView* table(const char* name) const { return find<QTableView>(QString::fromLatin1(name)); }
    QTableView* hitters() const { return table("hitterTableView"); }
    QTableView* pitchers() const { return table("pitcherTableView"); }
    // The display text of a cell, as the user sees it.
    static QString cell(const QTableView* view, int row, int column) {
        return view->model()->index(row, column).data().toString();
    }
    static QStringList column(const QTableView* view, int column) {
        QStringList texts;
        for (int row = 0; row < view->model()->rowCount(); ++row)
            texts << cell(view, row, column);
        return texts;
    }
    static QStringList names(const QTableView* view) { return column(view, 0); }

    void clickRow(QTableView* view, int row) {
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                          view->visualRect(view->model()->index(row, 0)).center());
    }
    // Clicks the middle of the column's header section, in header viewport coordinates; the tests
    // below show that this sorts the table by that column.
    void clickHeader(QTableView* view, int column) {
        QHeaderView* header = view->horizontalHeader();
        const int x = header->sectionViewportPosition(column) + header->sectionSize(column) / 2;
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, header->height() / 2));
    }
    int selectedRow(const QTableView* view) const {
        const QModelIndexList rows = view->selectionModel()->selectedRows();
        // -1 when no row is selected; only the first selected row counts.
        return rows.isEmpty() ? -1 : rows.first().row();
    }

    // Field k is the widget named TextField followed by k; for example, TextField3 holds hits in
    // hitting mode.
    QString text(int k) const { return field(QStringLiteral("TextField%1").arg(k))->text(); }
    // The value fields 1 to `last`, joined by "|".
    QString fields(int last) const {
        // For example, fields(3) for Quill gives 400|0|120.
        QStringList texts;
        for (int k = 1; k <= last; ++k)
            texts << text(k);
        return texts.join(u'|');
    }
    QString label(const QString& name) const { return find<QLabel>(name)->text(); }
    QString player() const { return label(QStringLiteral("playerTextField")); }

    void scaleTo(const QString& target) {
        // Types the target, then presses Scale as a user would.
        type(QStringLiteral("scaleValueTextField"), target);
        press(QStringLiteral("ScaleButton"));
    }
};

// Before any choice the page shows placeholders only, the team popup off, hitting mode with 18
// value fields each showing a single space, and the scale target at its default of 1.
TEST_F(DataScalingPageTest, OpensWithoutATeamInHittingMode) {
    openPage();
    EXPECT_EQ(itemsOf(popup("seasonPopup")), QStringList({"Season", "1927"}));
    EXPECT_EQ(itemsOf(popup("teamPopup")), QStringList({"Team"}));
    EXPECT_FALSE(enabled("teamPopup"));
    EXPECT_TRUE(on("hittingRadioButton"));
    EXPECT_TRUE(shown("hitterTable"));
    EXPECT_FALSE(shown("pitcherTable"));
    EXPECT_EQ(hitters()->model()->rowCount(), 0);
    EXPECT_FALSE(enabled("includePitchersCheckBox"));
    EXPECT_FALSE(enabled("ScaleButton"));
    EXPECT_FALSE(enabled("scaleValueTextField"));
    EXPECT_EQ(field("scaleValueTextField")->text(), QStringLiteral("1"));
    EXPECT_TRUE(shown("ABLabel"));
    EXPECT_FALSE(shown("IPLabel"));
    EXPECT_EQ(label("label1"), QStringLiteral("AB"));
    EXPECT_EQ(label("label18"), QStringLiteral("G"));
    EXPECT_FALSE(shown("TextField19"));
    EXPECT_EQ(text(1), QStringLiteral(" "));
    // The headers exist even while the tables are empty: column 22 of the hitters, column 23 of
    // the pitchers.
    EXPECT_EQ(hitters()->model()->headerData(22, Qt::Horizontal).toString(), QStringLiteral("OPS"));
    EXPECT_EQ(pitchers()->model()->headerData(23, Qt::Horizontal).toString(), QStringLiteral("QS"));
}

TEST_F(DataScalingPageTest, TeamsOfTheSameTitleAreTakenByTheirItem) {
    // Format 2 titles both teams by their shared city, so only the item position tells them apart.
    UserDefaults::setInteger(QStringLiteral("TeamNameFormat"), 2);
    openAtTeam(2);
    EXPECT_EQ(popup("seasonPopup")->currentIndex(), 1);
    EXPECT_EQ(itemsOf(popup("teamPopup")), QStringList({"Team", "Harbor City", "Harbor City"}));
    EXPECT_EQ(names(hitters()), QStringList({"Kit Tarn"}));
    chooseTeam(1);
    // Rows sort by last name, and pitchers stay out of the hitter list until they are included.
    EXPECT_EQ(names(hitters()), QStringList({"Bo Adams", "Ada Quill", "Cy Zane"}));
    EXPECT_EQ(names(pitchers()), QStringList({"Ned Bell", "Pat Hollis", "Lou Moss"}));
    EXPECT_TRUE(enabled("includePitchersCheckBox"));

    // Back to no team, then no season: the lists and the team popup empty.
    chooseTeam(0);
    EXPECT_EQ(hitters()->model()->rowCount(), 0);
    EXPECT_FALSE(enabled("includePitchersCheckBox"));
    // Item 0 of the season popup is the placeholder.
    chooseItem(QStringLiteral("seasonPopup"), 0);
    EXPECT_EQ(itemsOf(popup("teamPopup")), QStringList({"Team"}));
    EXPECT_FALSE(enabled("teamPopup"));
    EXPECT_EQ(page->seasonRecords(), nullptr); // the season's records are let go
    page->viewWillDisappear();
    EXPECT_EQ(UserDefaults::integer(QStringLiteral("Season")), 1); // the placeholder is not remembered
}

TEST_F(DataScalingPageTest, TablesShowTotalsAndRatesFromTheSums) {
    openAtTeam();
    // Name | AB | R | H ... | G | AVG | SLG | OBP | OPS
    EXPECT_EQ(cell(hitters(), 1, 1), QStringLiteral("400"));
    EXPECT_EQ(cell(hitters(), 1, 18), QStringLiteral("2"));
    EXPECT_EQ((QStringList{cell(hitters(), 1, 19), cell(hitters(), 1, 20), cell(hitters(), 1, 21),
                           cell(hitters(), 1, 22)}),
              QStringList({".300", ".438", ".364", ".801"}));
    // No at-bat: .000, but a walk still puts him on base.
    EXPECT_EQ((QStringList{cell(hitters(), 2, 19), cell(hitters(), 2, 21), cell(hitters(), 2, 22)}),
              QStringList({".000", "1.000", "1.000"}));
    // The pitchers sort Bell, Hollis, Moss.
    press(QStringLiteral("pitchingRadioButton"));
    EXPECT_EQ(column(pitchers(), 1), QStringList({"9", "45⅔", "0"}));
    EXPECT_EQ(column(pitchers(), 21), QStringList({"0.00", "2.17", "-"})); // no out: no ERA
    // WHIP: Bell allows 9 hits over 9 innings; Hollis's lines hold no hit or walk, so he shows
    // 0.00.
    EXPECT_EQ(column(pitchers(), 22), QStringList({"1.00", "0.00", "-"}));
}

TEST_F(DataScalingPageTest, ChoosingAPlayerFillsTheFields) {
    // Format 2 shows the name as last, first.
    UserDefaults::setInteger(QStringLiteral("NameFormat"), 2);
    openAtTeam();
    clickRow(hitters(), 1);
    EXPECT_EQ(player(), QStringLiteral("Quill, Ada"));
    // In field order: 400 AB in field 1, 120 H in 3, 25 2B in 5, 10 HR in 7, 40 BB in 8 and 2 G in
    // 18; every other count is 0.
    EXPECT_EQ(fields(18), QStringLiteral("400|0|120|0|25|0|10|40|0|0|0|0|0|0|0|0|0|2"));
    EXPECT_TRUE(enabled("ScaleButton"));
    EXPECT_TRUE(enabled("scaleValueTextField"));
    EXPECT_FALSE(shown("scaleItDot"));

    // No at-bat: nothing to scale from.
    clickRow(hitters(), 2);
    EXPECT_EQ(player(), QStringLiteral("Zane, Cy"));
    EXPECT_EQ(text(1), QStringLiteral("0"));
    // His one walk still fills field 8.
    EXPECT_EQ(text(8), QStringLiteral("1"));
    EXPECT_FALSE(enabled("ScaleButton"));
    EXPECT_FALSE(enabled("scaleValueTextField"));

    // Escape empties the selection, and the fields with it.
    hitters()->setFocus();
    QTest::keyClick(hitters(), Qt::Key_Escape);
    EXPECT_EQ(selectedRow(hitters()), -1);
    EXPECT_EQ(player(), QString());
    EXPECT_EQ(text(1), QStringLiteral(" "));
    EXPECT_FALSE(enabled("ScaleButton"));
}

TEST_F(DataScalingPageTest, IncludingPitchersClearsTheChoiceAndListsThem) {
    openAtTeam();
    clickRow(hitters(), 1);
    // Checking the box drops the chosen player and lists the three pitchers among the hitters by
    // last name, which puts Hollis at row 2.
    press(QStringLiteral("includePitchersCheckBox"));
    EXPECT_EQ(names(hitters()),
              QStringList({"Bo Adams", "Ned Bell", "Pat Hollis", "Lou Moss", "Ada Quill", "Cy Zane"}));
    EXPECT_EQ(cell(hitters(), 2, 1), QStringLiteral("3")); // a pitcher's own at-bats
    EXPECT_EQ(player(), QString());
    EXPECT_EQ(text(1), QStringLiteral(" "));
    EXPECT_FALSE(enabled("ScaleButton"));
    EXPECT_EQ(selectedRow(hitters()), -1);
}

TEST_F(DataScalingPageTest, ModeSwitchShowsTheOtherTableAndClearsTheChoice) {
    openAtTeam();
    clickRow(hitters(), 1);
    // A target is typed but not applied; the mode switch puts it back to 1.
    type(QStringLiteral("scaleValueTextField"), QStringLiteral("600"));
    press(QStringLiteral("pitchingRadioButton"));
    EXPECT_FALSE(shown("hitterTable"));
    EXPECT_TRUE(shown("pitcherTable"));
    EXPECT_TRUE(shown("IPLabel"));
    EXPECT_FALSE(shown("ABLabel"));
    EXPECT_FALSE(enabled("includePitchersCheckBox"));
    // Pitching mode has 21 value fields, labelled from IP in label1 to G in label21.
    EXPECT_EQ(label("label1"), QStringLiteral("IP"));
    EXPECT_EQ(label("label11"), QStringLiteral("Bk"));
    EXPECT_EQ(label("label20"), QStringLiteral("QS"));
    EXPECT_EQ(label("label21"), QStringLiteral("G"));
    EXPECT_TRUE(shown("TextField21"));
    EXPECT_EQ(player(), QString());
    EXPECT_EQ(text(1), QStringLiteral(" "));
    EXPECT_EQ(field("scaleValueTextField")->text(), QStringLiteral("1"));
    EXPECT_FALSE(shown("scaleItDot"));
    EXPECT_FALSE(enabled("ScaleButton"));

    clickRow(pitchers(), 1);
    EXPECT_EQ(player(), QStringLiteral("Pat Hollis"));
    // Hollis: 45.2 IP in field 1, 50 SO in 4, 11 ER in 5, 1 W in 12, 2 GS in 17 and 2 G in 21.
    EXPECT_EQ(fields(21), QStringLiteral("45.2|0|0|50|11|0|0|0|0|0|0|1|0|0|0|0|2|0|0|0|2"));

    // Back to hitting: no hitter stays selected without his totals beside him.
    press(QStringLiteral("hittingRadioButton"));
    EXPECT_EQ(selectedRow(hitters()), -1);
    EXPECT_EQ(player(), QString());
    EXPECT_FALSE(shown("TextField19"));
    EXPECT_TRUE(enabled("includePitchersCheckBox"));
}

TEST_F(DataScalingPageTest, HeaderClickSortsItsTableAndKeepsTheChosenPlayer) {
    openAtTeam();
    clickRow(hitters(), 1); // Quill
    // Quill's projection to 600 AB is on show before any sorting.
    scaleTo(QStringLiteral("600"));
    clickHeader(hitters(), 1); // AB, highest first
    EXPECT_EQ(names(hitters()), QStringList({"Ada Quill", "Bo Adams", "Cy Zane"}));
    // The selection follows Quill: AB order 400, 8, 0 puts him first.
    EXPECT_EQ(selectedRow(hitters()), 0);
    clickHeader(hitters(), 1); // again: lowest first
    EXPECT_EQ(names(hitters()), QStringList({"Cy Zane", "Bo Adams", "Ada Quill"}));
    // Reversed, Quill moves to the last row and stays selected.
    EXPECT_EQ(selectedRow(hitters()), 2);
    clickHeader(hitters(), 0); // names A to Z
    EXPECT_EQ(names(hitters()), QStringList({"Bo Adams", "Ada Quill", "Cy Zane"}));
    EXPECT_EQ(selectedRow(hitters()), 1);
    // The same player, and his projection stays on show.
    EXPECT_EQ(page->chosenPlayerID(), page->hitterRows()[1].player->ID);
    EXPECT_EQ(player(), QStringLiteral("Ada Quill"));
    EXPECT_EQ(text(1), QStringLiteral("600"));
    // 180 is Quill's 120 hits × 600 / 400: the projection, not his total.
    EXPECT_EQ(text(3), QStringLiteral("180"));

    // In pitching mode a click sorts the pitchers, and only them.
    press(QStringLiteral("pitchingRadioButton"));
    clickRow(pitchers(), 0);    // Bell
    clickHeader(pitchers(), 4); // SO
    // SO order is 50, 10, 0; Bell stays selected, now at row 1.
    EXPECT_EQ(names(pitchers()), QStringList({"Pat Hollis", "Ned Bell", "Lou Moss"}));
    EXPECT_EQ(selectedRow(pitchers()), 1);
    EXPECT_EQ(player(), QStringLiteral("Ned Bell"));
    clickHeader(pitchers(), 21); // ERA, highest first; none last
    // ERA 2.17 comes before 0.00; Moss, with no out, is last in both directions.
    EXPECT_EQ(names(pitchers()), QStringList({"Pat Hollis", "Ned Bell", "Lou Moss"}));
    clickHeader(pitchers(), 21); // lowest first; none still last
    EXPECT_EQ(names(pitchers()), QStringList({"Ned Bell", "Pat Hollis", "Lou Moss"}));
    // The hitters keep the name order set earlier.
    EXPECT_EQ(names(hitters()), QStringList({"Bo Adams", "Ada Quill", "Cy Zane"}));
}

TEST_F(DataScalingPageTest, ScalingAHitterProjectsEveryCountToWholeAtBats) {
    openAtTeam();
    clickRow(hitters(), 1);
    type(QStringLiteral("scaleValueTextField"), QStringLiteral("600"));
    EXPECT_TRUE(shown("scaleItDot"));
    // Hits 120 × 1.5 = 180, homers 15 and walks 60 come out exact.
    press(QStringLiteral("ScaleButton"));
    // Factor 1.5: 25 doubles become 37 (37.5 truncated), 2 games 3.
    EXPECT_EQ(fields(18), QStringLiteral("600|0|180|0|37|0|15|60|0|0|0|0|0|0|0|0|0|3"));
    EXPECT_FALSE(shown("scaleItDot"));
    press(QStringLiteral("ScaleButton")); // from the totals again: the same
    EXPECT_EQ(text(3), QStringLiteral("180"));

    // A fraction of an at-bat is refused; the totals stay and the message says why.
    scaleTo(QStringLiteral("600.7"));
    // The refused target brings back the unscaled totals, not the projection to 600.
    EXPECT_EQ(text(1), QStringLiteral("400"));
    EXPECT_EQ(text(3), QStringLiteral("120"));
    EXPECT_TRUE(shown("scaleErrorLabel"));
    EXPECT_TRUE(label("scaleErrorLabel").contains(QStringLiteral("whole number")));
    EXPECT_EQ(field("scaleValueTextField")->text(), QStringLiteral("600.7")); // nothing typed is lost
    EXPECT_TRUE(shown("scaleItDot"));
    type(QStringLiteral("scaleValueTextField"), QStringLiteral("1"));
    EXPECT_FALSE(shown("scaleErrorLabel"));
    EXPECT_FALSE(shown("scaleItDot"));
    // Zero, a negative, a word and an empty target are all refused alike, each leaving the totals
    // at 400 AB.
    for (const char* refused : {"0", "-5", "many", ""}) {
        scaleTo(QString::fromLatin1(refused));
        EXPECT_TRUE(shown("scaleErrorLabel")) << refused;
        EXPECT_EQ(text(1), QStringLiteral("400")) << refused;
    }
}

TEST_F(DataScalingPageTest, ScalingAPitcherUsesTrueInnings) {
    openAtTeam();
    press(QStringLiteral("pitchingRadioButton"));
    clickRow(pitchers(), 1); // Hollis, 45.2 innings
    // 200 innings are 600 outs against his 137, a factor of 4.38: 50 × 4.38 = 218.98 is kept as
    // 218, 1 W becomes 4 and 2 GS 8.76 becomes 8, so fractions are truncated. Reading 45.2 as a
    // plain decimal would have given 50 × 200 / 45.2 = 221 strikeouts.
    scaleTo(QStringLiteral("200"));
    // 200 over 45 2/3 innings: 50 strikeouts become 218, 11 earned runs 48, 2 games 8.
    EXPECT_EQ(fields(21), QStringLiteral("200|0|0|218|48|0|0|0|0|0|0|4|0|0|0|0|8|0|0|0|8"));
    scaleTo(QStringLiteral("45.2")); // to his own innings: his totals, the target as typed
    EXPECT_EQ(fields(21), QStringLiteral("45.2|0|0|50|11|0|0|0|0|0|0|1|0|0|0|0|2|0|0|0|2"));
    // The digit after the point counts outs, so .3 is no valid inning; the fields keep his totals.
    scaleTo(QStringLiteral("45.3"));
    EXPECT_TRUE(shown("scaleErrorLabel"));
    EXPECT_TRUE(label("scaleErrorLabel").contains(QStringLiteral("2/3")));
    EXPECT_EQ(text(4), QStringLiteral("50"));

    // No out recorded: nothing to scale from.
    clickRow(pitchers(), 2);
    // Moss shows 0.0 innings, and the error left by Hollis's refused target is gone.
    EXPECT_EQ(text(1), QStringLiteral("0.0"));
    EXPECT_FALSE(enabled("ScaleButton"));
    EXPECT_FALSE(shown("scaleErrorLabel"));
}

TEST_F(DataScalingPageTest, KeyboardChoosesAPlayerAndScales) {
    openAtTeam();
    hitters()->setFocus();
    // Home selects Adams in row 0, and Down moves to Quill.
    QTest::keyClick(hitters(), Qt::Key_Home);
    QTest::keyClick(hitters(), Qt::Key_Down);
    ASSERT_EQ(player(), QStringLiteral("Ada Quill"));
    // Tab goes from the table straight to the target field.
    QTest::keyClick(hitters(), Qt::Key_Tab);
    EXPECT_EQ(focused(), QStringLiteral("scaleValueTextField"));
    type(QStringLiteral("scaleValueTextField"), QStringLiteral("800"));
    // Return scales as the button does: 800 / 400 = 2, so 120 hits become 240.
    QTest::keyClick(field(QStringLiteral("scaleValueTextField")), Qt::Key_Return);
    EXPECT_EQ(text(3), QStringLiteral("240"));
}

TEST_F(DataScalingPageTest, WritesNothingToTheStore) {
    // A digest of the store file, compared again after the page has gone, so any write to the file
    // would change it.
    const QByteArray before = storeFileDigest();
    openAtTeam();
    clickRow(hitters(), 1);
    scaleTo(QStringLiteral("600"));
    press(QStringLiteral("includePitchersCheckBox"));
    press(QStringLiteral("pitchingRadioButton"));
    clickRow(pitchers(), 1);
    scaleTo(QStringLiteral("200"));
    // Nothing is pending in the context either, so nothing is waiting to be saved.
    EXPECT_FALSE(managedContext->hasChanges());
    // The page's closing step runs before the second digest is taken.
    page->viewWillDisappear();
    EXPECT_EQ(storeFileDigest(), before);
}

} // namespace
