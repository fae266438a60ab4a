/*
 * Checks the box-score engine's plain functions against hand-built game data: fixed-width stat
 * lines and side totals, line-score runs, creating and ordering box-score rows, placing the
 * starter first and the save pitcher last, decision texts, batting and pitching sections, notes,
 * run strings of innings, and the games listing with its sorting, cells and row colour. The
 * helpers build lines, rows and players for game G-1 with every count zero, so each test sets only
 * the counts it checks. FakeCounts answers season-to-date questions from maps keyed by player ID,
 * and gives zero for anyone not entered. Table cases print by name through CaseNames.
 */
#include "BoxScoreEngine.h"
#include "BoxScoreGamesListing.h"
#include "CaseNames.h"
#include "Support/QStringPrinter.h"

#include <QMap>
#include <gtest/gtest.h>

using namespace BoxScoreEngine;

namespace {

using CaseNames::PrintTo;

// Every helper puts its line or row in this game; the home team is the default side.
const QString kGame = QStringLiteral("G-1");
const QString kHome = QStringLiteral("T-HOME");
const QString kVisitor = QStringLiteral("T-VIS");

// A line of the game for the player and team; its counts are all 0.
template <typename Line> std::shared_ptr<Line> gameLine(const QString& playerID, const QString& teamID) {
    auto line = std::make_shared<Line>();
    line->playerID = playerID;
    line->teamID = teamID;
    line->gameID = kGame;
    // Created rows are expected to carry this season ID over from the lines (see the missing-rows
    // test).
    line->seasonID = QStringLiteral("S-1");
    return line;
}

HitterGamePtr hitter(const QString& playerID, const QString& teamID = kHome) {
    return gameLine<HitterGame>(playerID, teamID);
}

PitcherGamePtr pitcher(const QString& playerID, const QString& teamID = kHome) {
    return gameLine<PitcherGame>(playerID, teamID);
}

// A stored row with the given order number; its changed flag and position keep their defaults,
// which the anchoring tests rely on when they check which rows were marked.
BoxScorePtr row(const QString& playerID, qint64 order, bool pitching, const QString& teamID = kHome) {
    auto boxScore = std::make_shared<BoxScore>();
    boxScore->playerID = playerID;
    boxScore->teamID = teamID;
    boxScore->gameID = kGame;
    boxScore->order_number = order;
    boxScore->pitcher_flag = pitching;
    return boxScore;
}

PlayerPtr player(const QString& id, const QString& last) {
    auto p = std::make_shared<Player>();
    p->ID = id;
    p->lastName = last;
    p->firstName = QStringLiteral("First");
    return p;
}

// Read in the vector's own order, so a test can compare them with the order in which it built the
// rows.
std::vector<qint64> ordersOf(const std::vector<BoxScorePtr>& rows) {
    std::vector<qint64> orders;
    for (const BoxScorePtr& r : rows)
        orders.push_back(r->order_number);
    return orders;
}

std::vector<bool> dirtyOf(const std::vector<BoxScorePtr>& rows) {
    std::vector<bool> dirty;
    for (const BoxScorePtr& r : rows)
        dirty.push_back(r->dirty_flag);
    return dirty;
}

QStringList namesOf(const std::vector<SectionRow>& rows) {
    QStringList names;
    for (const SectionRow& r : rows)
        names << r.name;
    return names;
}

// Counts answered from tables, recording which lines were asked about.
class FakeCounts : public SeasonToDate {
public:
    // QMap::value gives a default pair for a player not entered, so an unknown pitcher has a 0-0
    // record.
    std::pair<qint64, qint64> decisions(const PitcherGame& line) override {
        asked << line.playerID;
        return record.value(line.playerID);
    }
    qint64 saves(const PitcherGame& line) override { return saveCount.value(line.playerID); }
    qint64 holds(const PitcherGame& line) override { return holdCount.value(line.playerID); }
    qint64 homeRuns(const HitterGame& line) override { return homeRunCount.value(line.playerID); }

    QMap<QString, std::pair<qint64, qint64>> record;
    QMap<QString, qint64> saveCount, holdCount, homeRunCount;
    QStringList asked;
};

} // namespace

// ---- stat lines ---------------------------------------------------------------------------------

struct HitterLineCase {
    const char* name;
    std::array<qint64, 6> counts; // AB, R, H, RBI, BB, SO
    QString text;
};
class HitterLineTest : public testing::TestWithParam<HitterLineCase> {};

// Each count sits right-aligned in a two-character field followed by two blanks, so one-digit
// counts line up; a wider count such as 100 or -1 takes more room and pushes the later columns
// right, and the trailing blanks differ from case to case.
TEST_P(HitterLineTest, PlacesEachCountRightAlignedInItsColumn) {
    const HitterLineCase& c = GetParam();
    HitterGame line;
    line.ab = c.counts[0];
    line.r = c.counts[1];
    line.h = c.counts[2];
    line.rbi = c.counts[3];
    line.bb = c.counts[4];
    line.so = c.counts[5];
    // Set to 9 to show that doubles and home runs never appear in the line.
    line.dou = 9; // counts the line does not show
    line.hr = 9;
    EXPECT_EQ(formatHitterLine(line), c.text);
}

INSTANTIATE_TEST_SUITE_P(
    Counts, HitterLineTest,
    testing::Values(
        HitterLineCase{"OneDigitEach", {4, 1, 2, 0, 1, 3}, " 4   1   2   0   1   3      "},
        HitterLineCase{"TwoDigitsEach", {10, 12, 11, 10, 15, 13}, "10  12  11  10  15  13            "},
        HitterLineCase{"ThreeDigitsPushRight", {100, 1, 2, 0, 1, 3}, "100  1   2   0   1   3        "},
        HitterLineCase{"NegativePushesRight", {-1, 1, 2, 0, 1, 3}, " -1  1   2   0   1   3       "}),
    [](const auto& info) { return std::string(info.param.name); });

struct PitcherLineCase {
    const char* name;
    float ip;
    QString text;
    // Only the last case widens hits to two digits, to check that the widened innings field and a
    // two-digit hit count still keep a blank between them.
    qint64 hits = 5;
};
class PitcherLineTest : public testing::TestWithParam<PitcherLineCase> {};

// Innings are whole innings plus a tenth digit counting thirds: 6.2 is six and two thirds and
// shows as 6⅔. A one-character text such as 6 or ⅓ gets a leading blank, and so does the
// three-character 10⅓; only two-character texts such as 10 and 6⅔ start in column zero.
TEST_P(PitcherLineTest, OnlyTwoCharacterInningsStartInColumnZero) {
    const PitcherLineCase& c = GetParam();
    PitcherGame line;
    line.ip = c.ip;
    line.h = c.hits;
    line.r = 2;
    line.er = 2;
    line.bb = 1;
    line.so = 7;
    line.hr = 0;
    line.wp = 9; // not shown
    EXPECT_EQ(formatPitcherLine(line), c.text);
}

INSTANTIATE_TEST_SUITE_P(
    Innings, PitcherLineTest,
    testing::Values(
        PitcherLineCase{"Six", 6.0f, " 6   5   2   2   1   7   0      "},
        PitcherLineCase{"SixAndTwoThirds", 6.2f, QString::fromUtf8("6⅔   5   2   2   1   7   0       ")},
        PitcherLineCase{"OneThird", 0.1f, QString::fromUtf8(" ⅓   5   2   2   1   7   0      ")},
        PitcherLineCase{"None", 0.0f, " 0   5   2   2   1   7   0      "},
        PitcherLineCase{"Ten", 10.0f, "10   5   2   2   1   7   0       "},
        PitcherLineCase{"TenAndOneThird", 10.1f, QString::fromUtf8(" 10⅓ 5   2   2   1   7   0        ")},
        PitcherLineCase{"WideInningsNeverTouchWideHits", 10.1f,
                        QString::fromUtf8(" 10⅓ 15  2   2   1   7   0          "), 15}),
    [](const auto& info) { return std::string(info.param.name); });

// Totals count only lines whose team matches the side; the visitor's 50 at-bats stay out of the
// home total, and an empty side sums nothing into an all-zero line.
TEST(BoxScoreTotals, SideSumsCountEveryLineOfTheSideOnly) {
    auto a = hitter("A");
    a->ab = 4, a->r = 1, a->h = 2, a->rbi = 3, a->bb = 1, a->so = 0, a->hr = 1;
    auto b = hitter("B");
    b->ab = 3, b->h = 1, b->so = 2;
    auto other = hitter("C", kVisitor);
    other->ab = 50;
    EXPECT_EQ(hittingTotalsLine(kHome, {a, b, other}), formatHitterLine([&] {
                  HitterGame sum;
                  sum.ab = 7, sum.r = 1, sum.h = 3, sum.rbi = 3, sum.bb = 1, sum.so = 2;
                  return sum;
              }()));
    EXPECT_EQ(hittingTotalsLine(QString(), {a, b}), formatHitterLine(HitterGame{}));

    auto starter = pitcher("P1");
    starter->ip = 6.2f, starter->h = 5, starter->r = 2, starter->er = 2, starter->so = 7;
    auto reliever = pitcher("P2");
    reliever->ip = 2.1f, reliever->h = 1, reliever->hr = 1, reliever->bb = 2;
    auto visitor = pitcher("P3", kVisitor);
    visitor->ip = 8.0f;
    PitcherGame sum;
    // 6.2 and 2.1 are 6⅔ and 2⅓ innings, which make 9 whole innings, so the expected ip is 9.0 and
    // not the 8.3 that adding the decimals would give.
    sum.ip = 9.0f, sum.h = 6, sum.r = 2, sum.er = 2, sum.bb = 2, sum.so = 7, sum.hr = 1;
    EXPECT_EQ(pitchingTotalsLine(kHome, {starter, reliever, visitor}), formatPitcherLine(sum));
}

TEST(BoxScoreTotals, LineScoreCountsRunsAndHitsAllowedAndOwnErrors) {
    Game game;
    game.homeID = kHome;
    game.visitorID = kVisitor;
    auto visitorStarter = pitcher("V1", kVisitor);
    visitorStarter->r = 3, visitorStarter->h = 6;
    auto visitorReliever = pitcher("V2", kVisitor);
    visitorReliever->r = 2, visitorReliever->h = 3, visitorReliever->e = 1;
    auto homePitcher = pitcher("H1", kHome);
    homePitcher->r = 4, homePitcher->h = 12;
    auto homeFielder = hitter("H2", kHome);
    homeFielder->e = 1;
    auto stranger = pitcher("X", QStringLiteral("T-OTHER"));
    stranger->r = 40;
    const LineScoreTotals totals =
        lineScoreTotals(game, {homeFielder}, {visitorStarter, visitorReliever, homePitcher, stranger});
    // Home R is the runs the visitors' pitchers allowed (3 + 2 = 5) and home H their hits (6 + 3 =
    // 9); each side's E is its own errors, taken here from a hitting line for the home team and
    // from a pitching line for the visitors. Each figure is right-aligned in two characters, with
    // one blank between them. The other team's 40 runs count for neither side.
    EXPECT_EQ(totals.home, " 5  9  1");
    EXPECT_EQ(totals.visitor, " 4 12  1");
}

// R is known for a team only when the other team pitched in the game: a game entered for one club
// alone holds the other club's innings to nothing.
TEST(BoxScoreTotals, EachTeamsRunsComeFromTheOtherTeamsPitchingLines) {
    Game game;
    game.homeID = kHome;
    game.visitorID = kVisitor;
    auto visitorStarter = pitcher("V1", kVisitor);
    visitorStarter->r = 3;
    auto visitorReliever = pitcher("V2", kVisitor);
    visitorReliever->r = 2;
    auto shutout = pitcher("H1", kHome); // no runs: the visitors' R is 0, and known
    auto stranger = pitcher("X", QStringLiteral("T-OTHER"));
    stranger->r = 40;

    const LineScoreRuns both = lineScoreRuns(game, {visitorStarter, visitorReliever, shutout, stranger});
    EXPECT_EQ(both.home, std::optional<qint64>(5));
    EXPECT_EQ(both.visitor, std::optional<qint64>(0));
    // With only the home pitcher entered, the visitors' R is known to be 0, but the home R is
    // unknown because no visitor pitched.
    const LineScoreRuns homeOnly = lineScoreRuns(game, {shutout});
    EXPECT_EQ(homeOnly.visitor, std::optional<qint64>(0));
    EXPECT_EQ(homeOnly.home, std::nullopt);
    // A pitcher of neither team makes both sides' R unknown.
    const LineScoreRuns none = lineScoreRuns(game, {stranger});
    EXPECT_EQ(none.home, std::nullopt);
    EXPECT_EQ(none.visitor, std::nullopt);
}

// ---- rows of a game ------------------------------------------------------------------------------

TEST(BoxScoreRows, SortByOrderIsStable) {
    // Rows with equal numbers keep their input order, B before D at 1 and A before C at 2, which a
    // stable sort guarantees.
    std::vector<BoxScorePtr> rows = {row("A", 2, false), row("B", 1, false), row("C", 2, false),
                                     row("D", 1, false)};
    sortBoxScoresByOrder(rows);
    QStringList players;
    for (const BoxScorePtr& r : rows)
        players << r->playerID;
    EXPECT_EQ(players, QStringList({"B", "D", "A", "C"}));
}

TEST(BoxScoreRows, GameWithoutRowsGetsOneNumberedRowPerLinePitchingFirst) {
    const auto created =
        missingBoxScoreRows(kGame, {pitcher("P1"), pitcher("V1", kVisitor), pitcher("P2")},
                            {hitter("A"), hitter("P1"), hitter("B", kVisitor), hitter("C")}, {});
    ASSERT_EQ(created.size(), 7u);
    QStringList made;
    for (const BoxScorePtr& r : created) {
        made << QStringLiteral("%1%2%3").arg(r->pitcher_flag ? "p" : "b", r->playerID).arg(r->order_number);
        EXPECT_TRUE(r->dirty_flag);
        EXPECT_TRUE(r->position.isEmpty());
        EXPECT_EQ(r->gameID, kGame);
        EXPECT_EQ(r->seasonID, "S-1");
    }
    // Rows are numbered from 1 per team and per role, in the order the lines come: home pitchers
    // P1 and P2 get 1 and 2, and the visitor V1 his own 1. Among batters, home A gets 1, P1 2 (he
    // has a batting row besides his pitching one) and C 3, while visitor B gets 1.
    EXPECT_EQ(made, QStringList({"pP11", "pV11", "pP22", "bA1", "bP12", "bB1", "bC3"}));
    EXPECT_EQ(created[1]->teamID, kVisitor);
}

TEST(BoxScoreRows, ExistingRowsAreKeptAndNewOnesFollowTheHighestNumber) {
    std::vector<BoxScorePtr> stored = {row("A", 1, false), row("B", 2, false), row("C", 5, false),
                                       row("P1", 1, true)};
    const auto created = missingBoxScoreRows(kGame, {pitcher("P1")},
                                             {hitter("A"), hitter("B"), hitter("C"), hitter("D")}, stored);
    ASSERT_EQ(created.size(), 1u);
    EXPECT_EQ(created[0]->playerID, "D");
    // Stored batting rows are 1, 2 and 5, so D takes 5 + 1 = 6 and never fills the gap; the stored
    // rows keep their numbers.
    EXPECT_EQ(created[0]->order_number, 6);
    EXPECT_EQ(ordersOf(stored), (std::vector<qint64>{1, 2, 5, 1}));

    // Every line already has its row, so nothing is made.
    EXPECT_TRUE(missingBoxScoreRows(kGame, {pitcher("P1")}, {hitter("A")}, stored).empty());
    // Lines of another game make no rows for this one.
    auto elsewhere = hitter("E");
    elsewhere->gameID = QStringLiteral("G-2");
    EXPECT_TRUE(missingBoxScoreRows(kGame, {}, {elsewhere}, stored).empty());
}

TEST(BoxScoreRows, BattingRowOfAPlayerIsNeverHisPitchingRow) {
    const auto pitching = row("P1", 1, true);
    const auto batting = row("P1", 9, false);
    // Both rows belong to P1, so the search must pass over the pitching row; with no batting row
    // it gives nullptr.
    EXPECT_EQ(battingRowOf({pitching, batting}, "P1"), batting);
    EXPECT_EQ(battingRowOf({pitching}, "P1"), nullptr);
}

// ---- anchoring ----------------------------------------------------------------------------------

struct AnchorCase {
    const char* name;
    std::vector<qint64> orders;   // of pitchers P0, P1, ... of the home team
    int starter;                  // index of the starter, -1 none
    int saver;                    // index of the save pitcher, -1 none
    std::vector<qint64> anchored; // numbers afterwards
    std::vector<bool> changed;    // rows marked changed
};
class AnchorTest : public testing::TestWithParam<AnchorCase> {};

// Rows and lines are built in the same order, so P0 is index 0 of both and the table's starter and
// saver indexes name the same pitcher.
TEST_P(AnchorTest, StarterFirstSavePitcherLastAndEveryMovedRowMarked) {
    const AnchorCase& c = GetParam();
    std::vector<BoxScorePtr> rows;
    std::vector<PitcherGamePtr> lines;
    for (size_t i = 0; i < c.orders.size(); ++i) {
        const QString id = QStringLiteral("P%1").arg(i);
        rows.push_back(row(id, c.orders[i], true));
        auto line = pitcher(id);
        line->gs = int(i) == c.starter ? 1 : 0;
        line->sv = int(i) == c.saver ? 1 : 0;
        lines.push_back(line);
    }
    // A visiting pitcher who started and saved for his own team moves nothing here.
    rows.push_back(row("V", 1, true, kVisitor));
    auto visiting = pitcher("V", kVisitor);
    visiting->gs = 1;
    visiting->sv = 1;
    lines.push_back(visiting);

    const StarterAndSave anchors = anchorPitchingOrder(kHome, rows, lines);
    EXPECT_EQ(anchors.starter, c.starter < 0 ? kNotFound : QStringLiteral("P%1").arg(c.starter));
    EXPECT_EQ(anchors.save, c.saver < 0 ? kNotFound : QStringLiteral("P%1").arg(c.saver));
    // The visiting row is dropped before comparing, since the table lists home pitchers only.
    rows.pop_back();
    EXPECT_EQ(ordersOf(rows), c.anchored);
    EXPECT_EQ(dirtyOf(rows), c.changed);

    // Drawing again changes nothing more.
    for (const BoxScorePtr& r : rows)
        r->dirty_flag = false;
    anchorPitchingOrder(kHome, rows, lines);
    EXPECT_EQ(ordersOf(rows), c.anchored);
    EXPECT_EQ(dirtyOf(rows), std::vector<bool>(rows.size(), false));
}

// The starter takes number 1, and whoever held it takes the starter's old number ({1,2,3,4},
// starter at 3: the two swap). The save pitcher takes one above the highest number of the side (4
// + 1 = 5; with a gap, 5 + 1 = 6), unless he already holds the highest. A pitcher who both started
// and saved ends last, with 3 + 1 = 4. A lone pitcher already holds both 1 and the highest, so
// nothing moves.
INSTANTIATE_TEST_SUITE_P(
    Orders, AnchorTest,
    testing::Values(
        AnchorCase{"AlreadyInPlace", {1, 2, 3, 4}, 0, 3, {1, 2, 3, 4}, {false, false, false, false}},
        AnchorCase{
            "StarterExchangesWithNumberOne", {1, 2, 3, 4}, 2, -1, {3, 2, 1, 4}, {true, false, true, false}},
        AnchorCase{"StarterWithoutANumberOneTakesIt", {2, 3, 4}, 2, -1, {2, 3, 1}, {false, false, true}},
        AnchorCase{
            "SavePitcherGoesAboveTheHighest", {1, 2, 3, 4}, 0, 1, {1, 5, 3, 4}, {false, true, false, false}},
        AnchorCase{
            "GapNeverPutsTheSavePitcherBeforeAnother", {1, 2, 5}, 0, 1, {1, 6, 5}, {false, true, false}},
        AnchorCase{"StarterWhoAlsoSavedEndsLast", {1, 2, 3}, 0, 0, {4, 2, 3}, {true, false, false}},
        AnchorCase{"NoStarterNoSaveMovesNothing", {3, 1, 2}, -1, -1, {3, 1, 2}, {false, false, false}},
        AnchorCase{"LonePitcherStays", {1}, 0, 0, {1}, {false}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BoxScoreAnchors, LaterLinesOverrideEarlierOnesAndOtherTeamsDoNotCount) {
    auto first = pitcher("A");
    first->gs = 1;
    auto second = pitcher("B");
    second->gs = 1;
    second->sv = 1;
    auto visiting = pitcher("C", kVisitor);
    visiting->sv = 1;
    // Both A and B started, and the later line wins; the visitor's save is ignored because only
    // the named side's lines count.
    const StarterAndSave found = starterAndSavePitcher(kHome, {first, second, visiting});
    EXPECT_EQ(found.starter, "B");
    EXPECT_EQ(found.save, "B");
    const StarterAndSave none = starterAndSavePitcher(kHome, {});
    // With no lines both answers are kNotFound, the marker the sections also show for missing
    // data.
    EXPECT_EQ(none.starter, kNotFound);
    EXPECT_EQ(none.save, kNotFound);
}

// ---- decisions ----------------------------------------------------------------------------------

struct DecisionCase {
    const char* name;
    int w, l, sv, hld;
    QString decision, save, hold;
};
class DecisionTest : public testing::TestWithParam<DecisionCase> {};

TEST_P(DecisionTest, TextsCarryTheSeasonFiguresSoFar) {
    const DecisionCase& c = GetParam();
    auto line = pitcher("P");
    line->w = c.w, line->l = c.l, line->sv = c.sv, line->hld = c.hld;
    FakeCounts counts;
    counts.record["P"] = {5, 3};
    counts.saveCount["P"] = 12;
    counts.holdCount["P"] = 4;
    // Another pitcher's line comes first, so the texts must come from the named player's line and
    // not from the first one.
    const DecisionTexts texts = pitcherDecisionText({pitcher("Q"), line}, "P", counts);
    EXPECT_EQ(texts.decision, c.decision);
    EXPECT_EQ(texts.save, c.save);
    EXPECT_EQ(texts.hold, c.hold);
}

// W and L texts carry the season record from decisions (5-3), S the season saves (12) and H the
// season holds (4). A line with both a win and a loss shows the loss, and a win with a save shows
// both texts.
INSTANTIATE_TEST_SUITE_P(Decisions, DecisionTest,
                         testing::Values(DecisionCase{"None", 0, 0, 0, 0, "", "", ""},
                                         DecisionCase{"Win", 1, 0, 0, 0, " (W, 5-3)", "", ""},
                                         DecisionCase{"Loss", 0, 1, 0, 0, " (L, 5-3)", "", ""},
                                         DecisionCase{"WinAndLossShowTheLoss", 1, 1, 0, 0, " (L, 5-3)", "",
                                                      ""},
                                         DecisionCase{"WinAndSave", 1, 0, 1, 0, " (W, 5-3)", " (S, 12)", ""},
                                         DecisionCase{"Hold", 0, 0, 0, 1, "", "", " (H, 4)"}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- sections -----------------------------------------------------------------------------------

TEST(BoxScoreSections, BattersInOrderWithSubstituteIndentAndPositions) {
    const PlayersByID players =
        playersByID({player("A", "Combs"), player("B", "Koenig"), player("C", "Ruth"), player("V", "Other")});
    auto a = row("A", 1, false);
    a->position = "CF";
    auto b = row("B", 3, false);
    b->position = "PH-SS";
    b->substitute_flag = true;
    auto c = row("C", 2, false);
    c->position = "RF";
    auto ghost = row("GONE", 4, false); // line deleted since
    auto stranger = row("X", 5, false); // player not loaded
    auto visitorRow = row("V", 1, false, kVisitor);
    auto lineA = hitter("A");
    lineA->ab = 4;
    const auto section =
        battingSection(kHome, {a, b, c, ghost, stranger, visitorRow},
                       {lineA, hitter("B"), hitter("C"), hitter("X"), hitter("V", kVisitor)}, players);
    // Rows come by order number: A 1, C 2, B 3, then the rows numbered 4 and 5. A name is the last
    // name and position, and a substitute gets two leading blanks. The row whose line is gone
    // shows Not Found with kNotFound stats, while the row whose line exists but whose player is
    // not loaded shows Not found with a blank and an empty position. The visitor's row stays out.
    EXPECT_EQ(namesOf(section),
              QStringList({"Combs CF", "Ruth RF", "  Koenig PH-SS", "Not Found", "Not found "}));
    EXPECT_EQ(section[0].stats, formatHitterLine(*lineA));
    EXPECT_EQ(section[0].playerID, "A");
    EXPECT_EQ(section[3].stats, kNotFound);
    EXPECT_EQ(section[3].playerID, "GONE");

    // With no side named there is no section.
    EXPECT_TRUE(battingSection(QString(), {a, b, c}, {lineA}, players).empty());
}

// A long extra-inning game: 17 batters, and 13 pitchers (sides of real games used up to 13) with the
// save pitcher stored seventh; every one of them is drawn, the save pitcher last.
TEST(BoxScoreSections, EveryBatterAndPitcherOfALongGameIsDrawnTheSavePitcherLast) {
    std::vector<BoxScorePtr> rows;
    std::vector<HitterGamePtr> hitting;
    std::vector<PitcherGamePtr> pitching;
    // IDs of one length, as stored IDs are: rows are matched to players by containment.
    for (int i = 17; i >= 1; --i) {
        const QString id = QStringLiteral("H%1").arg(i, 2, 10, QLatin1Char('0'));
        rows.push_back(row(id, i, false));
        hitting.push_back(hitter(id));
    }
    for (int i = 13; i >= 1; --i) {
        const QString id = QStringLiteral("P%1").arg(i, 2, 10, QLatin1Char('0'));
        rows.push_back(row(id, i, true));
        pitching.push_back(pitcher(id));
    }
    pitching.back()->gs = 1;                      // P01
    pitching[6]->sv = 1;                          // P07, who pitched last
    rows.push_back(row("V1", 1, true, kVisitor)); // the other side's rows stay out
    FakeCounts counts;
    // The rows were built from 17 down to 1, yet the section runs from H01 to H17, so it sorts by
    // order number; no players are loaded, and only IDs are checked.
    const auto batting = battingSection(kHome, rows, hitting, {});
    ASSERT_EQ(batting.size(), 17u);
    EXPECT_EQ(batting.front().playerID, "H01");
    EXPECT_EQ(batting.back().playerID, "H17");
    const PitchingSection section = pitchingSection(kHome, rows, pitching, {}, counts);
    ASSERT_EQ(section.rows.size(), 13u);
    EXPECT_EQ(section.rows.front().playerID, "P01");
    // With P07 taken out of the middle and put last, P01 to P06 hold indexes 0 to 5 and P08 to P13
    // move up to 6 to 11, so index 9 is P11 and index 11 P13.
    EXPECT_EQ(section.rows[9].playerID, "P11");
    EXPECT_EQ(section.rows[11].playerID, "P13");
    EXPECT_EQ(section.rows.back().playerID, "P07");
    EXPECT_EQ(section.anchors.save, "P07");
}

TEST(BoxScoreSections, PitchersAnchoredAndNamedWithTheirDecisions) {
    const PlayersByID players =
        playersByID({player("S", "Hoyt"), player("R", "Moore"), player("M", "Pipgras")});
    auto starter = pitcher("S");
    starter->gs = 1;
    starter->ip = 7.0f;
    auto middle = pitcher("M");
    middle->w = 1;
    auto closer = pitcher("R");
    closer->sv = 1;
    // Stored order with the closer second and the starter third.
    std::vector<BoxScorePtr> rows = {row("M", 1, true), row("R", 2, true), row("S", 3, true)};
    FakeCounts counts;
    counts.record["M"] = {8, 2};
    counts.saveCount["R"] = 13;
    const PitchingSection section = pitchingSection(kHome, rows, {starter, middle, closer}, players, counts);
    EXPECT_EQ(namesOf(section.rows), QStringList({"Hoyt", "Pipgras (W, 8-2)", "Moore (S, 13)"}));
    EXPECT_EQ(section.rows[0].stats, formatPitcherLine(*starter));
    EXPECT_EQ(section.anchors.starter, "S");
    EXPECT_EQ(section.anchors.save, "R");
    // Stored M 1, R 2, S 3. The starter S takes 1 and M takes his old 3, and the closer R goes to
    // 3 + 1 = 4, so the rows in their stored order read 3, 4, 1 and all three are marked. Names
    // read Hoyt, then Pipgras with his 8-2 record, then Moore with his 13 saves.
    EXPECT_EQ(ordersOf(rows), (std::vector<qint64>{3, 4, 1}));
    EXPECT_EQ(dirtyOf(rows), (std::vector<bool>{true, true, true}));
}

// ---- notes --------------------------------------------------------------------------------------

TEST(BoxScoreNotes, EveryCountAboveZeroListsItsPlayerOncePerLine) {
    const PlayersByID players =
        playersByID({player("A", "Lazzeri"), player("B", "Gehrig"), player("C", "Ruth")});
    auto a = hitter("A");
    a->e = 2, a->dou = 2, a->sb = 1, a->cs = 2, a->sac = 1;
    auto b = hitter("B");
    b->dou = 1, b->tri = 1, b->hr = 2, b->hbp = 1, b->dp = 1, b->sf = 1, b->pb = 1;
    auto c = hitter("C");
    c->hr = 1, c->e = 1;
    auto gone = hitter("Z");
    gone->sb = 3;
    auto visitor = hitter("V", kVisitor);
    visitor->e = 1, visitor->hr = 1;
    auto wild = pitcher("A");
    wild->wp = 2, wild->hbp = 1;
    FakeCounts counts;
    counts.homeRunCount["B"] = 47;
    counts.homeRunCount["C"] = 60;
    const Notes notes =
        gameNotes(kHome, {a, b, c, gone, visitor}, {wild, pitcher("V", kVisitor)}, players, counts);
    // A player is named once per line whatever his count (Lazzeri made two errors). Labels are
    // padded within their group: E and PB to two characters, the batting labels to three. Home
    // runs carry the season total from homeRuns, GDP comes from the dp count, and an unloaded
    // player is named Not found. The visitor's counts stay out, and the pitching notes come from
    // the pitching lines.
    EXPECT_EQ(notes.fielding, QStringList({"E : Lazzeri, Ruth", "PB: Gehrig"}));
    EXPECT_EQ(notes.batting, QStringList({"2B : Lazzeri, Gehrig", "3B : Gehrig", "HR : Gehrig(47), Ruth(60)",
                                          "HBP: Gehrig", "GDP: Gehrig", "SF : Gehrig", "SAC: Lazzeri"}));
    EXPECT_EQ(notes.baserunning, QStringList({"SB: Lazzeri, Not found", "CS: Lazzeri"}));
    EXPECT_EQ(notes.pitching, QStringList({"WP : Lazzeri", "HBP: Lazzeri"}));
}

TEST(BoxScoreNotes, NoSideOrNoCountsGiveNoNotes) {
    auto a = hitter("A");
    a->e = 1;
    FakeCounts counts;
    // No side named gives empty notes even though the line has an error.
    const Notes none = gameNotes(QString(), {a}, {}, {}, counts);
    EXPECT_TRUE(none.fielding.isEmpty());
    // Lines whose counts are all zero give no note in any group.
    const Notes quiet = gameNotes(kHome, {hitter("B")}, {pitcher("B")}, {}, counts);
    EXPECT_TRUE(quiet.fielding.isEmpty() && quiet.batting.isEmpty() && quiet.baserunning.isEmpty() &&
                quiet.pitching.isEmpty());
}

// ---- run strings --------------------------------------------------------------------------------

TEST(BoxScoreRunStrings, WrittenEntriesReadBackHoweverManyBlanksEndThem) {
    const QStringList entries = {"0", "1", "0", "0", "0", "10", "2", "0", "x", "1"};
    const QString written = runString(entries);
    // Each entry is followed by a blank, and every third by a second blank, so ten entries end in
    // one blank after the last.
    EXPECT_EQ(written, "0 1 0  0 0 10  2 0 x  1 ");
    // Reading splits on any run of blanks, so the doubled blanks and the trailing one give back
    // the same entries, and an empty string gives none.
    EXPECT_EQ(runEntries(written), entries);
    EXPECT_EQ(runEntries("0 0 0  0 0 0  0 0 0"), QStringList(9, "0"));
    EXPECT_EQ(runEntries(""), QStringList());
}

TEST(BoxScoreRunStrings, LineScoreRowsShowTheirInningsInColumnsOfOneWidth) {
    const AlignedRuns usual = alignedRunTexts("0 0 0  1 0 2  0 0 1  ", "1 0 0  0 0 0  0 0 x ");
    EXPECT_EQ(usual.visitor, "0 0 0  1 0 2  0 0 1");
    EXPECT_EQ(usual.home, "1 0 0  0 0 0  0 0 x");
    EXPECT_EQ(usual.innings, "1 2 3  4 5 6  7 8 9");
    // A two-digit inning widens its column for both rows and for the inning numbers: 1 under
    // visitor 10 becomes blank-padded, as in home's 2  1 and innings' 1  2. The shorter visitor
    // row is padded with blanks out to home's fifth inning.
    const AlignedRuns bigInning = alignedRunTexts("0 10 0  0", "2 1 0  0 1");
    EXPECT_EQ(bigInning.visitor, "0 10 0  0  ");
    EXPECT_EQ(bigInning.home, "2  1 0  0 1");
    EXPECT_EQ(bigInning.innings, "1  2 3  4 5");
    const AlignedRuns extraInnings = alignedRunTexts("0 0 0  0 0 0  0 0 0  1 0", "0 0 0  0 0 0  0 0 0  1 2");
    // Innings 10 and 11 take two-character numbers, so the visitor's 1 and 0 are right-aligned
    // under them.
    EXPECT_EQ(extraInnings.visitor, "0 0 0  0 0 0  0 0 0   1  0");
    EXPECT_EQ(extraInnings.innings, "1 2 3  4 5 6  7 8 9  10 11");
    const AlignedRuns none = alignedRunTexts("", "");
    EXPECT_TRUE(none.visitor.isEmpty() && none.home.isEmpty() && none.innings.isEmpty());
}

struct InningsCase {
    const char* name;
    QString visitor, home;
    int innings;
};
class InningsOfRunsTest : public testing::TestWithParam<InningsCase> {};

TEST_P(InningsOfRunsTest, StoredLengthIsKept) {
    const InningsCase& c = GetParam();
    EXPECT_EQ(inningsOfRunStrings(c.visitor, c.home), c.innings);
}

// The longer row sets the count; when both rows hold no entry the count is 9.
INSTANTIATE_TEST_SUITE_P(Lengths, InningsOfRunsTest,
                         testing::Values(InningsCase{"Nine", "0 0 0  0 0 0  0 0 0", "0 0 1  0 0 0  0 0 x", 9},
                                         InningsCase{"FiveInnings", "0 2 0  0 1 ", "1 0 0  0 0 ", 5},
                                         InningsCase{"OneInning", "3 ", "0 ", 1},
                                         InningsCase{"TwentySix", runString(QStringList(26, "0")),
                                                     runString(QStringList(26, "0")), 26},
                                         InningsCase{"HomeLonger", "1 2", "1 2 3", 3},
                                         InningsCase{"BothEmpty", "", " ", 9}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(BoxScoreRunStrings, InningsAddUpTheirRunsAndAnXAddsNone) {
    // 1 + 10 + 2 = 13; the x of an unplayed home half adds nothing.
    EXPECT_EQ(runsOfEntries({"1", "0", "10", "0", "0", "2", "0", "0", "x"}), 13);
    EXPECT_EQ(runsOfEntries(runEntries("0 0 0  0 0 0  0 0 0")), 0);
    EXPECT_EQ(runsOfEntries({}), 0);
}

TEST(BoxScoreRunStrings, ShortRowsFillWithZerosAndAreNeverReadPastTheirEnd) {
    // A short row is filled with "0" up to the count asked for, and a long one is cut at it.
    EXPECT_EQ(inningCells("1 2 ", 5), QStringList({"1", "2", "0", "0", "0"}));
    EXPECT_EQ(inningCells("1 2 3  4", 2), QStringList({"1", "2"}));
    EXPECT_EQ(inningCells("", 0), QStringList());
}

struct InningCellCase {
    const char* name;
    QString text;
    bool homeLast;
    bool acceptable;
    QString entry;
};
class InningCellTest : public testing::TestWithParam<InningCellCase> {};

TEST_P(InningCellTest, AcceptsWholeRunsAndTheHomeTeamsX) {
    const InningCellCase& c = GetParam();
    EXPECT_EQ(isAcceptableInningCell(c.text, c.homeLast), c.acceptable);
    if (c.acceptable) {
        EXPECT_EQ(inningEntry(c.text), c.entry);
    }
}

// A cell is accepted when, after its blanks are trimmed, it is whole digits (07 becomes 7) or an
// x, the x allowed only in the home team's last inning and stored in lower case. Negatives,
// fractions, two numbers, letters, 1000 and digits of another script are refused.
INSTANTIATE_TEST_SUITE_P(Cells, InningCellTest,
                         testing::Values(InningCellCase{"Zero", "0", false, true, "0"},
                                         InningCellCase{"TenRunInning", "10", false, true, "10"},
                                         InningCellCase{"BlanksAround", " 3 ", false, true, "3"},
                                         InningCellCase{"LeadingZero", "07", false, true, "7"},
                                         InningCellCase{"HomeLastX", "x", true, true, "x"},
                                         InningCellCase{"CapitalX", "X", true, true, "x"},
                                         InningCellCase{"XElsewhere", "x", false, false, ""},
                                         InningCellCase{"Empty", "", false, false, ""},
                                         InningCellCase{"Negative", "-1", false, false, ""},
                                         InningCellCase{"Fraction", "1.5", false, false, ""},
                                         InningCellCase{"TwoNumbers", "1 2", false, false, ""},
                                         InningCellCase{"Letter", "a", true, false, ""},
                                         InningCellCase{"TooManyDigits", "1000", false, false, ""},
                                         InningCellCase{"OtherScriptDigit", QString::fromUtf16(u"\u0663"),
                                                        false, false, ""}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(BoxScoreRunStrings, FirstBadCellIsFoundVisitorsFirstAndXOnlyEndsTheHomeRow) {
    // An x is accepted only as the home row's last entry. The visitors' row is checked first, and
    // innings count from 1, so the visitors' x in the second inning gives inning 2.
    EXPECT_EQ(firstUnacceptableInning({"0", "1"}, {"0", "x"}), std::nullopt);
    const auto visitorX = firstUnacceptableInning({"0", "x"}, {"0", "x"});
    ASSERT_TRUE(visitorX);
    EXPECT_FALSE(visitorX->home);
    EXPECT_EQ(visitorX->inning, 2);
    // The home x in inning 1 is reported, not the later bad a, because the first bad cell is
    // returned.
    const auto homeX = firstUnacceptableInning({"0", "0", "0"}, {"x", "0", "a"});
    ASSERT_TRUE(homeX);
    EXPECT_TRUE(homeX->home);
    EXPECT_EQ(homeX->inning, 1);
}

// ---- games list ---------------------------------------------------------------------------------

namespace {

// A game of May 1927 with its date text as the retrieval makes it.
GamePtr listedGame(const QString& id, qint64 number, int day, const QString& visitor, const QString& home,
                   qint64 visitorScore, qint64 homeScore) {
    auto game = std::make_shared<Game>();
    game->ID = id;
    game->game_number = number;
    game->date = QDateTime(QDate(1927, 5, day), QTime(0, 0));
    game->dateString = QStringLiteral("May %1, 1927").arg(day);
    game->visitorID = visitor;
    game->homeID = home;
    game->visitor_score = visitorScore;
    game->home_score = homeScore;
    // A tie counts as a visitor win here, so G4 at 6-6 names NY as winner and PHI as loser, which
    // the sorting and team-narrowing cases rely on.
    const bool homeWon = homeScore > visitorScore;
    game->winnerID = homeWon ? home : visitor;
    game->loserID = homeWon ? visitor : home;
    game->winner_score = std::max(homeScore, visitorScore);
    game->loser_score = std::min(homeScore, visitorScore);
    // Pitcher IDs come from the game ID so a test can load one of them by name (W-G1 below).
    game->wPitcherID = QStringLiteral("W-") + id;
    game->lPitcherID = QStringLiteral("L-") + id;
    return game;
}

TeamPtr team(const QString& id, const QString& city, const QString& name) {
    auto t = std::make_shared<Team>();
    t->ID = id;
    t->city = city;
    t->name = name;
    return t;
}

// One column's cell texts for every row of the listing, in listing order.
QStringList column(const GamesListing& listing, GameColumn which, qint64 mode, const GameNames& names = {}) {
    QStringList texts;
    for (int row = 0; row < int(listing.games.size()); ++row)
        texts << gameCellText(listing, row, int(which), mode, names);
    return texts;
}

// Game numbers 1 to 4: games 2 and 4 on May 2, game 3 on May 1, game 1 on May 3.
std::vector<GamePtr> seasonGames() {
    return {listedGame("G1", 1, 3, "NY", "BOS", 5, 3), listedGame("G2", 2, 2, "BOS", "NY", 2, 4),
            listedGame("G3", 3, 1, "PHI", "BOS", 1, 7), listedGame("G4", 4, 2, "NY", "PHI", 6, 6)};
}

QStringList idsOf(const GamesListing& listing) {
    QStringList ids;
    for (const GamePtr& game : listing.games)
        ids << game->ID;
    return ids;
}

} // namespace

TEST(BoxScoreGamesList, ByDateShowsEachDayOnceWithoutChangingTheGames) {
    const auto season = seasonGames();
    // Sorting by date puts G3 on May 1, then G2 and G4 on May 2 in game-number order, then G1. A
    // second game on the same day shows kBlankedDate in place of the date.
    const GamesListing listing = listGames(season, {false, QString(), true});
    EXPECT_EQ(idsOf(listing), QStringList({"G3", "G2", "G4", "G1"}));
    EXPECT_EQ(column(listing, GameColumn::Date, kVisitorHomeListing),
              QStringList({"May 1, 1927", "May 2, 1927", kBlankedDate, "May 3, 1927"}));
    // Blanking is done while drawing; the game object keeps its date text.
    EXPECT_EQ(season[3]->dateString, "May 2, 1927");

    // In game-number order no two neighbours share a day, so every date is shown.
    const GamesListing byNumber = listGames(season, {false, QString(), false});
    EXPECT_EQ(idsOf(byNumber), QStringList({"G1", "G2", "G3", "G4"}));
    EXPECT_EQ(column(byNumber, GameColumn::Date, kVisitorHomeListing),
              QStringList({"May 3, 1927", "May 2, 1927", "May 1, 1927", "May 2, 1927"}));
}

TEST(BoxScoreGamesList, OnlyShowKeepsTheTeamsDecidedGamesInSeasonOrder) {
    auto season = seasonGames();
    auto undecided = listedGame("G5", 5, 4, "NY", "BOS", 0, 0);
    undecided->winnerID = kUndefined;
    undecided->loserID = kUndefined;
    season.push_back(undecided);
    // Narrowing to PHI keeps G3 and G4, the games PHI won or lost, in game-number order even
    // though date order was asked for, as byDate reports.
    const GamesListing listing = listGames(season, {true, "PHI", true});
    EXPECT_EQ(idsOf(listing), QStringList({"G3", "G4"}));
    EXPECT_FALSE(listing.byDate);
    // G5 is left out for NY because its winner and loser are undefined; with no team named nothing
    // is listed.
    EXPECT_EQ(idsOf(listGames(season, {true, "NY", false})), QStringList({"G1", "G2", "G4"}));
    EXPECT_TRUE(listGames(season, {true, QString(), false}).games.empty());
}

struct GameSortCase {
    const char* name;
    GameColumn column;
    bool ascending;
    qint64 mode;
    QStringList order;
};
class GameSortTest : public testing::TestWithParam<GameSortCase> {};

TEST_P(GameSortTest, OrdersByWhatTheClickedColumnShows) {
    const GameSortCase& c = GetParam();
    const GameNames names =
        makeGameNames({team("NY", "New York", "Yankees"), team("BOS", "Boston", "Red Sox"),
                       team("PHI", "Philadelphia", "Athletics")},
                      {});
    GamesListing listing = listGames(seasonGames(), {false, QString(), false});
    sortGames(listing, int(c.column), c.ascending, c.mode, names);
    EXPECT_EQ(idsOf(listing), c.order);
}

// Ties keep their current game-number order. Visitor names sort Boston (G2), New York (G1, G4),
// Philadelphia (G3). Visitor scores descending run 6, 5, 2, 1. Home names give Boston G1, G3, then
// NY G2, then PHI G4. Winners are NY in G1, G2 and G4 (the tie) and Boston in G3. Loser scores
// descending run 6, 3, 2, 1. A pitcher column keeps the order.
INSTANTIATE_TEST_SUITE_P(
    Columns, GameSortTest,
    testing::Values(
        GameSortCase{"DateAscending", GameColumn::Date, true, kVisitorHomeListing, {"G3", "G2", "G4", "G1"}},
        GameSortCase{
            "DateDescending", GameColumn::Date, false, kVisitorHomeListing, {"G1", "G2", "G4", "G3"}},
        GameSortCase{
            "GameDescending", GameColumn::Game, false, kVisitorHomeListing, {"G4", "G3", "G2", "G1"}},
        GameSortCase{"VisitorName", GameColumn::Winner, true, kVisitorHomeListing, {"G2", "G1", "G4", "G3"}},
        GameSortCase{
            "VisitorScore", GameColumn::WScore, false, kVisitorHomeListing, {"G4", "G1", "G2", "G3"}},
        GameSortCase{"HomeName", GameColumn::Loser, true, kVisitorHomeListing, {"G1", "G3", "G2", "G4"}},
        GameSortCase{"HomeScore", GameColumn::LScore, true, kVisitorHomeListing, {"G1", "G2", "G4", "G3"}},
        GameSortCase{"WinnerName", GameColumn::Winner, true, kWinnerLoserListing, {"G3", "G1", "G2", "G4"}},
        GameSortCase{"LoserScore", GameColumn::LScore, false, kWinnerLoserListing, {"G4", "G1", "G2", "G3"}},
        GameSortCase{"PitcherColumnKeepsTheOrder",
                     GameColumn::WPitcher,
                     true,
                     kVisitorHomeListing,
                     {"G1", "G2", "G3", "G4"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BoxScoreGamesList, DateBlankingFollowsTheOrderTheListingIsIn) {
    GamesListing listing = listGames(seasonGames(), {false, QString(), false});
    // In descending date order G2 comes before G4 on May 2, so G4's date is the one blanked.
    sortGames(listing, int(GameColumn::Date), false, kVisitorHomeListing, {});
    EXPECT_EQ(column(listing, GameColumn::Date, kVisitorHomeListing),
              QStringList({"May 3, 1927", "May 2, 1927", kBlankedDate, "May 1, 1927"}));
    // Game-number order puts the two May 2 games apart, so both show their date again.
    sortGames(listing, int(GameColumn::Game), true, kVisitorHomeListing, {});
    EXPECT_EQ(column(listing, GameColumn::Date, kVisitorHomeListing),
              QStringList({"May 3, 1927", "May 2, 1927", "May 1, 1927", "May 2, 1927"}));
    EXPECT_TRUE(firstClickAscending(int(GameColumn::Date)));
    EXPECT_FALSE(firstClickAscending(int(GameColumn::LScore)));
    EXPECT_FALSE(isSortableGameColumn(int(GameColumn::LPitcher)));
}

TEST(BoxScoreGamesList, CellsNameTeamsAndPitchersByListing) {
    auto pitcherW = std::make_shared<Player>();
    pitcherW->ID = "W-G1";
    pitcherW->lastName = "Hoyt";
    pitcherW->firstName = "Waite";
    const GameNames names = makeGameNames({team("NY", "New York", "Yankees")}, {pitcherW});
    // One game with default options; BOS is not among the names, and only the winning pitcher is
    // loaded.
    const GamesListing listing = listGames({seasonGames()[0]}, {});
    const auto cells = [&](qint64 mode) {
        QStringList texts;
        for (int c = 0; c < kGameColumnCount; ++c)
            texts << gameCellText(listing, 0, c, mode, names);
        return texts;
    };
    // In both modes NY is the visitor and the winner, and BOS the home team and the loser, so the
    // cells match. A missing team shows Not Found, and a missing pitcher shows Not found.
    EXPECT_EQ(cells(kVisitorHomeListing), QStringList({"May 3, 1927", "1", "New York Yankees", "5",
                                                       "Not Found", "3", "Hoyt, Waite", "Not found"}));
    EXPECT_EQ(cells(kWinnerLoserListing), QStringList({"May 3, 1927", "1", "New York Yankees", "5",
                                                       "Not Found", "3", "Hoyt, Waite", "Not found"}));
    EXPECT_EQ(gameColumnTitle(int(GameColumn::Winner), kVisitorHomeListing), "Visitor");
    EXPECT_EQ(gameColumnTitle(int(GameColumn::Loser), kWinnerLoserListing), "Loser");
    EXPECT_EQ(gameCellIdentifier(int(GameColumn::LPitcher)), "lPitcherCellID");
    // A row past the end gives an empty text, and an unlisted game ID gives row -1.
    EXPECT_EQ(gameCellText(listing, 1, 0, kVisitorHomeListing, names), QString());
    EXPECT_EQ(rowOfGame(listing, "G1"), 0);
    EXPECT_EQ(rowOfGame(listing, "G2"), -1);
}

struct RedCase {
    const char* name;
    std::function<void(Game&)> change;
    bool onlyShow;
    qint64 mode;
    bool red;
};
class GameRowColourTest : public testing::TestWithParam<RedCase> {};

TEST_P(GameRowColourTest, RedMarksIncompleteGamesTiesAndTheChosenTeam) {
    const RedCase& c = GetParam();
    GamePtr game = listedGame("G1", 1, 3, "NY", "BOS", 5, 3);
    c.change(*game);
    // PHI is the chosen team throughout. A row is red when the chosen team won and the listing is
    // not narrowed to a team, when a team or pitcher ID is undefined, empty or Not found, or when
    // the two scores the mode shows are equal. Equal home and visitor scores leave the winner and
    // loser scores at 5 and 3, so that row is not red in winner/loser mode.
    EXPECT_EQ(gameRowIsRed(*game, c.onlyShow, "PHI", c.mode), c.red);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, GameRowColourTest,
    testing::Values(
        RedCase{"Complete", [](Game&) {}, false, kVisitorHomeListing, false},
        RedCase{"ChosenTeamWon", [](Game& g) { g.winnerID = "PHI"; }, false, kVisitorHomeListing, true},
        RedCase{"ChosenTeamWhileNarrowed", [](Game& g) { g.winnerID = "PHI"; }, true, kVisitorHomeListing,
                false},
        RedCase{"NoWinner", [](Game& g) { g.winnerID = kUndefined; }, true, kVisitorHomeListing, true},
        RedCase{"LoserNotFound", [](Game& g) { g.loserID = "Not found"; }, true, kVisitorHomeListing, true},
        RedCase{"EmptyLoser", [](Game& g) { g.loserID.clear(); }, true, kVisitorHomeListing, true},
        RedCase{"NoWinningPitcher", [](Game& g) { g.wPitcherID = kUndefined; }, true, kVisitorHomeListing,
                true},
        RedCase{"EmptyLosingPitcher", [](Game& g) { g.lPitcherID.clear(); }, true, kVisitorHomeListing, true},
        RedCase{"TieByHomeAndVisitor", [](Game& g) { g.home_score = g.visitor_score; }, true,
                kVisitorHomeListing, true},
        RedCase{"TieByWinnerAndLoser", [](Game& g) { g.loser_score = g.winner_score; }, true,
                kWinnerLoserListing, true},
        RedCase{"HomeTieNotShownInWinnerLoser", [](Game& g) { g.home_score = g.visitor_score; }, true,
                kWinnerLoserListing, false}),
    [](const auto& info) { return std::string(info.param.name); });
