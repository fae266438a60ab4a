/*
 * Tests the entry engine behind the game-entry page. The engine checks typed fields, fills
 * per-game hitting and pitching lines, and sums a player's season totals with innings added in
 * thirds. It formats rates, applies the pitching decision box rules, filters teams and players for
 * the popups, and turns a team's schedule into game choices. Each group builds its inputs with
 * small local helpers (repeated, numbered, hittingLine, pitchingLine, lineInGame, team, player,
 * game) and checks the engine's output against tables of gtest parameter cases. Tests that format
 * rates pin the default QLocale to English (United States) through EnglishLocale so the expected
 * texts hold on any machine.
 */
#include "EntryEngine.h"
#include "CaseNames.h"
#include "Innings.h"
#include "Support/QStringPrinter.h"

#include <QLocale>
#include <algorithm>
#include <gtest/gtest.h>
#include <ostream>
#include <set>

namespace {

using CaseNames::PrintTo;

// Rate texts follow the user's locale; the tables below are written for English (United States).
class EnglishLocale {
public:
    // The current default locale is copied before it is replaced, so the destructor can put it
    // back.
    EnglishLocale() : m_saved(QLocale()) {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }
    // Restoring here also runs when a failed ASSERT returns early from the test body, so later
    // tests never inherit the English default by accident.
    ~EnglishLocale() { QLocale::setDefault(m_saved); }

private:
    // The default locale in force when this guard was made.
    QLocale m_saved;
};

// Builds a list of count copies of text. A count of zero or less gives an empty list, which is how
// a line with missing fields is built.
QStringList repeated(const QString& text, int count) {
    QStringList texts;
    for (int i = 0; i < count; ++i)
        texts << text;
    return texts;
}

// "1", "2", ... "count": every field a different value, so a field read into the wrong count shows.
QStringList numbered(int count) {
    QStringList texts;
    for (int i = 1; i <= count; ++i)
        texts << QString::number(i);
    return texts;
}

// ---- typed fields ------------------------------------------------------------------------------

struct FieldCase {
    const char* label;
    QString text;
    // The 1-based field position checked. Only tag 1 of a pitching line takes an innings text with
    // a point; every other tag is a plain count.
    int tag;
    // Whether the field belongs to a pitching line rather than a hitting line.
    bool pitching;
    FieldVerdict verdict;
};
class EntryFieldTest : public testing::TestWithParam<FieldCase> {};

// checkEntryField alone decides the verdict from the text, its tag and the line kind, so each row
// of the tables below is one independent case.
TEST_P(EntryFieldTest, JudgesTheText) {
    const FieldCase& c = GetParam();
    EXPECT_EQ(checkEntryField(c.text, c.tag, c.pitching), c.verdict);
}

// Short names keep the case tables below on few lines: A accepts, U rejects, and T rejects innings
// whose thirds digit is 3 or more.
constexpr auto A = FieldVerdict::Acceptable;
constexpr auto U = FieldVerdict::Unacceptable;
constexpr auto T = FieldVerdict::InningsThirdsTooLarge;

// Counts accept 0 to 9999 written in ASCII digits only, with leading zeros allowed ("0009999"
// passes). They reject blanks, signs, commas, letters, a digit from another script, and any point,
// including "6.2" in hitting tag 1 and "3.0" in pitching tag 2. "10000" and a value far beyond 64
// bits are both plain Unacceptable.
INSTANTIATE_TEST_SUITE_P(
    EntryCounts, EntryFieldTest,
    testing::Values(FieldCase{"Zero", "0", 3, false, A}, FieldCase{"TwoDigits", "12", 3, false, A},
                    FieldCase{"Largest", "9999", 17, false, A},
                    FieldCase{"LeadingZeros", "0009999", 2, false, A},
                    FieldCase{"TooLarge", "10000", 3, false, U},
                    FieldCase{"Beyond64Bits", "99999999999999999999999", 3, false, U},
                    FieldCase{"Empty", "", 3, false, U}, FieldCase{"LeadingBlank", " 3", 3, false, U},
                    FieldCase{"TrailingBlank", "3 ", 3, false, U}, FieldCase{"Minus", "-1", 3, false, U},
                    FieldCase{"Plus", "+1", 3, false, U}, FieldCase{"Comma", "1,2", 3, false, U},
                    FieldCase{"Letter", "3a", 3, false, U},
                    FieldCase{"OtherScriptDigit", QString::fromUtf16(u"\u0663"), 3, false, U},
                    FieldCase{"PointInHitting", "1.0", 3, false, U},
                    FieldCase{"InningsTextInHittingTagOne", "6.2", 1, false, U},
                    FieldCase{"PointInPitchingCount", "3.0", 2, true, U},
                    FieldCase{"PitchingCount", "3", 11, true, A}),
    [](const auto& info) { return std::string(info.param.label); });

// Innings are an optional whole part of 0 to 9999, then optionally a point and thirds. One thirds
// digit from 0 to 2 passes, so ".2" and "6.0" pass but "6." and "." do not. After the point,
// "6.3", "6.9", "6.10" and "6.03" give InningsThirdsTooLarge, while "6.02" and "6.00" are plain
// Unacceptable. More than one point, signs and commas are always Unacceptable, even after a 3 as
// in "6.3.1".
INSTANTIATE_TEST_SUITE_P(
    EntryInnings, EntryFieldTest,
    testing::Values(
        FieldCase{"Whole", "6", 1, true, A}, FieldCase{"PointZero", "6.0", 1, true, A},
        FieldCase{"OneThird", "6.1", 1, true, A}, FieldCase{"TwoThirds", "6.2", 1, true, A},
        FieldCase{"ThirdsAlone", ".2", 1, true, A}, FieldCase{"ZeroAndAThird", "0.1", 1, true, A},
        FieldCase{"LargestWhole", "9999.2", 1, true, A}, FieldCase{"WholeTooLarge", "10000.1", 1, true, U},
        FieldCase{"ThreeThirds", "6.3", 1, true, T}, FieldCase{"NineThirds", "6.9", 1, true, T},
        FieldCase{"TenAfterPoint", "6.10", 1, true, T}, FieldCase{"ThreeWithLeadingZero", "6.03", 1, true, T},
        FieldCase{"TwoWithLeadingZero", "6.02", 1, true, U}, FieldCase{"TwoZeros", "6.00", 1, true, U},
        FieldCase{"TwoPoints", "6.1.2", 1, true, U}, FieldCase{"TwoPointsAfterThree", "6.3.1", 1, true, U},
        FieldCase{"EndsWithPoint", "6.", 1, true, U}, FieldCase{"PointAlone", ".", 1, true, U},
        FieldCase{"PointsTogether", "6..1", 1, true, U}, FieldCase{"Negative", "-6.1", 1, true, U},
        FieldCase{"SignAfterPoint", "6.-1", 1, true, U}, FieldCase{"Empty", "", 1, true, U},
        FieldCase{"Comma", "6,1", 1, true, U}),
    [](const auto& info) { return std::string(info.param.label); });

// One whole entry line with the tag and verdict expected from firstUnacceptableField.
struct FirstFieldCase {
    const char* label;
    QStringList texts;
    bool pitching;
    // Empty when every checked field is acceptable; the verdict is then not compared.
    std::optional<int> tag;
    FieldVerdict verdict;
};
// Starts from 17 acceptable "0" fields and replaces the ones named by 1-based tag. The order of
// changes does not matter, since each tag is written directly.
QStringList hittingWith(std::initializer_list<std::pair<int, QString>> changes) {
    QStringList texts = repeated("0", 17);
    for (const auto& [tag, text] : changes)
        texts[tag - 1] = text;
    return texts;
}

// Same as hittingWith, except field 1 holds the innings "6.2", so an unchanged pitching line
// passes.
QStringList pitchingWith(std::initializer_list<std::pair<int, QString>> changes) {
    QStringList texts = repeated("0", 17);
    texts[0] = "6.2";
    for (const auto& [tag, text] : changes)
        texts[tag - 1] = text;
    return texts;
}

class FirstUnacceptableFieldTest : public testing::TestWithParam<FirstFieldCase> {};

// The report names the lowest bad tag, not the first change listed: {9, "x"} and {5, ""} give tag
// 5.
TEST_P(FirstUnacceptableFieldTest, ReportsTheFirstFieldInTagOrder) {
    const FirstFieldCase& c = GetParam();
    const std::optional<FieldProblem> problem = firstUnacceptableField(c.texts, c.pitching);
    // ASSERT stops the test when presence differs, so the optional is never read when empty.
    ASSERT_EQ(problem.has_value(), c.tag.has_value());
    if (!problem)
        return;
    EXPECT_EQ(problem->tag, *c.tag);
    EXPECT_EQ(problem->verdict, c.verdict);
}

// Hitting lines check tags 1 to 17. A list of only 11 texts reports tag 12 as Unacceptable, so a
// short list counts as missing fields. Pitching lines check only tags 1 to 11, so bad texts in 12
// and 17 still pass. On pitching tag 1 the innings verdict, T or U, is reported ahead of a later
// empty field.
INSTANTIATE_TEST_SUITE_P(
    EntryLines, FirstUnacceptableFieldTest,
    testing::Values(FirstFieldCase{"HittingAllZeros", hittingWith({}), false, std::nullopt, A},
                    FirstFieldCase{"HittingTwoBadFields", hittingWith({{9, "x"}, {5, ""}}), false, 5, U},
                    FirstFieldCase{"HittingLastField", hittingWith({{17, "-1"}}), false, 17, U},
                    FirstFieldCase{"HittingMissingTexts", repeated("0", 11), false, 12, U},
                    FirstFieldCase{"PitchingAcceptable", pitchingWith({}), true, std::nullopt, A},
                    FirstFieldCase{"PitchingIgnoresFieldsAfterEleven", pitchingWith({{12, "x"}, {17, ""}}),
                                   true, std::nullopt, A},
                    FirstFieldCase{"PitchingThirdsBeforeLaterEmptyField", pitchingWith({{1, "6.3"}, {4, ""}}),
                                   true, 1, T},
                    FirstFieldCase{"PitchingBadInningsBeforeLaterEmptyField",
                                   pitchingWith({{1, "6.02"}, {4, ""}}), true, 1, U},
                    FirstFieldCase{"PitchingPointInCount", pitchingWith({{3, "1.5"}}), true, 3, U},
                    FirstFieldCase{"PitchingLastField", pitchingWith({{11, "10000"}}), true, 11, U}),
    [](const auto& info) { return std::string(info.param.label); });

// numbered gives each field its position as its value, so field n landing in the nth member in
// page order (ab, r, h, rbi, dou, tri, hr, bb, so, e, hbp, dp, sf, sac, sb, cs, pb) shows any
// swap.
TEST(EntryLineFilling, HittingFieldsInPageOrder) {
    HitterGame line;
    fillHittingCounts(line, numbered(17));
    const std::vector<qint64> counts{line.ab, line.r,   line.h,  line.rbi, line.dou, line.tri,
                                     line.hr, line.bb,  line.so, line.e,   line.hbp, line.dp,
                                     line.sf, line.sac, line.sb, line.cs,  line.pb};
    const std::vector<qint64> expected{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17};
    EXPECT_EQ(counts, expected);
}

// Field 1 sets ip and fields 2 to 11 set the ten counts from h to balks. Fields 12 to 17 are
// ignored, and w and gs, which come from the decision boxes, are left as they were.
TEST(EntryLineFilling, PitchingFieldsInPageOrderAndTheRestUntouched) {
    PitcherGame line;
    line.w = 1;
    QStringList texts = numbered(17);
    texts[0] = "6.2";
    fillPitchingCounts(line, texts);
    // Exact float equality holds because "6.2" is expected to be stored as the same float the
    // literal 6.2f gives.
    EXPECT_EQ(line.ip, 6.2f);
    const std::vector<qint64> counts{line.h,  line.bb, line.so,  line.er, line.r,
                                     line.hr, line.wp, line.hbp, line.e,  line.balks};
    const std::vector<qint64> expected{2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    EXPECT_EQ(counts, expected);
    EXPECT_EQ(line.w, 1);
    EXPECT_EQ(line.gs, 0);
}

// Every acceptable innings text is stored as a value whose text gives back the same whole innings and
// thirds, so the sums, the display and the rates all read it the same way.
TEST(EntryLineFilling, AcceptableInningsKeepTheirWholeAndThirds) {
    // Runs every whole/thirds pair, from "0.0" to "9999.2", through the validator first, so the
    // round trip is only checked on texts the page would accept.
    for (const char* whole : {"0", "1", "6", "27", "162", "9999"}) {
        for (const char* thirds : {"0", "1", "2"}) {
            const QString text = QStringLiteral("%1.%2").arg(whole, thirds);
            ASSERT_EQ(checkEntryField(text, 1, true), FieldVerdict::Acceptable) << text.toStdString();
            // Whatever float entryInnings stores must print back as the typed text under
            // shortestFloatText, which the totals and rate code also read.
            EXPECT_EQ(shortestFloatText(entryInnings(text)), text);
        }
    }
    // Texts without a point or without a whole part come back normalised: "6" reads as "6.0" and
    // ".2" as "0.2". entryCount drops leading zeros.
    EXPECT_EQ(shortestFloatText(entryInnings("6")), "6.0");
    EXPECT_EQ(shortestFloatText(entryInnings(".2")), "0.2");
    EXPECT_EQ(entryCount("0012"), 12);
}

// number is empty when the text is not a usable game number.
struct GameNumberCase {
    const char* label;
    QString text;
    std::optional<qint64> number;
};
class TypedGameNumberTest : public testing::TestWithParam<GameNumberCase> {};

// typedGameNumber gives an empty optional rather than a fallback number for every rejected text.
TEST_P(TypedGameNumberTest, ReadsOnlyAGameNumber) {
    EXPECT_EQ(typedGameNumber(GetParam().text), GetParam().number);
}

// Game numbers run from 1 to 99999, with leading zeros allowed ("007" reads as 7). Zero, 100000,
// signs, blanks, points and texts beyond 64 bits all give no number.
INSTANTIATE_TEST_SUITE_P(
    EntryGameNumbers, TypedGameNumberTest,
    testing::Values(GameNumberCase{"One", "1", 1}, GameNumberCase{"Largest", "99999", 99999},
                    GameNumberCase{"LeadingZeros", "007", 7}, GameNumberCase{"Zero", "0", std::nullopt},
                    GameNumberCase{"TooLarge", "100000", std::nullopt},
                    GameNumberCase{"Empty", "", std::nullopt}, GameNumberCase{"Negative", "-3", std::nullopt},
                    GameNumberCase{"Blank", " 5", std::nullopt},
                    GameNumberCase{"Decimal", "5.0", std::nullopt},
                    GameNumberCase{"Beyond64Bits", "99999999999999999999999", std::nullopt}),
    [](const auto& info) { return std::string(info.param.label); });

// message is the text the page shows, and an empty message means recording may go ahead.
struct MissingCase {
    const char* label;
    QString teamID;
    QString opponentID;
    qint64 gameNumber;
    QString message;
};
class MissingBeforeRecordingTest : public testing::TestWithParam<MissingCase> {};

// Only the first problem is named, so each case below isolates one condition.
TEST_P(MissingBeforeRecordingTest, NamesWhatIsMissing) {
    const MissingCase& c = GetParam();
    EXPECT_EQ(missingBeforeRecording(c.teamID, c.opponentID, c.gameNumber), c.message);
}

// The checks run in a fixed order: team, then opponent, then team equal to opponent, then the game
// number range of 1 to 99999. An empty ID and the ID "Undefined" both count as not chosen. With
// nothing chosen at all, only the team is named.
INSTANTIATE_TEST_SUITE_P(
    EntryRecording, MissingBeforeRecordingTest,
    testing::Values(MissingCase{"Ready", "T1", "T2", 1, ""},
                    MissingCase{"NoTeam", "", "T2", 1, "Choose a team"},
                    MissingCase{"UndefinedTeam", "Undefined", "T2", 1, "Choose a team"},
                    MissingCase{"NothingChosenNamesTheTeamFirst", "", "", 0, "Choose a team"},
                    MissingCase{"NoOpponent", "T1", "", 1, "Choose an opponent"},
                    MissingCase{"UndefinedOpponent", "T1", "Undefined", 1, "Choose an opponent"},
                    MissingCase{"SameTeam", "T1", "T1", 1, "Team and Opponent match"},
                    MissingCase{"GameZero", "T1", "T2", 0, "Game number must be from 1 to 99,999"},
                    MissingCase{"GameNegative", "T1", "T2", -1, "Game number must be from 1 to 99,999"},
                    MissingCase{"GameLargest", "T1", "T2", 99999, ""},
                    MissingCase{"GameAboveTheRange", "T1", "T2", 100000,
                                "Game number must be from 1 to 99,999"}),
    [](const auto& info) { return std::string(info.param.label); });

// ---- season totals -----------------------------------------------------------------------------

HitterGamePtr hittingLine(const QString& playerID, const QStringList& texts) {
    // Builds a hitting line for the player whose counts are the 17 texts, filled the same way the
    // entry page fills them.
    auto line = std::make_shared<HitterGame>();
    line->playerID = playerID;
    fillHittingCounts(*line, texts);
    return line;
}

// er and gs default to zero, so a line made with only an innings value is neither a start nor
// charged with runs.
PitcherGamePtr pitchingLine(const QString& playerID, float ip, qint64 er = 0, qint64 gs = 0) {
    auto line = std::make_shared<PitcherGame>();
    line->playerID = playerID;
    line->ip = ip;
    line->er = er;
    line->gs = gs;
    return line;
}

// Q's line of 50s sits between P's two lines, so a total that picked up Q would not come out
// doubled.
TEST(EntrySeasonTotals, HittingSumsThePlayersLinesOnly) {
    const std::vector<HitterGamePtr> lines{
        hittingLine("P", numbered(17)), hittingLine("Q", repeated("50", 17)), hittingLine("P", numbered(17))};
    const Hitter totals = seasonHittingTotals(lines, "P");
    // g counts the player's lines: two lines give 2 games.
    EXPECT_EQ(totals.g, 2);
    // Each of P's lines holds 1 to 17, so every total is twice its position.
    QStringList doubled;
    for (int i = 1; i <= 17; ++i)
        doubled << QString::number(2 * i);
    // The totals fields follow the entry fields, e before hbp.
    EXPECT_EQ(hittingTotalsTexts(totals), doubled);
}

// An empty list and a list with only another player's lines both give zero totals, 17 hitting
// texts or 11 pitching texts of "0", and "(0-0)".
TEST(EntrySeasonTotals, NoLinesGiveZeros) {
    const Hitter hitting = seasonHittingTotals({}, "P");
    EXPECT_EQ(hitting.g, 0);
    EXPECT_EQ(hittingTotalsTexts(hitting), repeated("0", 17));
    const Pitcher pitching = seasonPitchingTotals({pitchingLine("Q", 6.0f)}, "P");
    EXPECT_EQ(pitching.g, 0);
    EXPECT_EQ(pitchingTotalsTexts(pitching), repeated("0", 11));
    EXPECT_EQ(winLossText(pitching), "(0-0)");
}

TEST(EntrySeasonTotals, PitchingSumsCountsDecisionsAndQualityStarts) {
    // The er and gs set here for first are replaced by fillPitchingCounts below, which writes er =
    // 5 from field 5.
    PitcherGamePtr first = pitchingLine("P", 6.2f, 2, 1);
    PitcherGamePtr second = pitchingLine("P", 0.2f, 1, 0);
    PitcherGamePtr other = pitchingLine("Q", 9.0f, 0, 1);
    QStringList texts = numbered(11);
    texts[0] = "6.2";
    // first gets ip 6.2, h 2, bb 3, so 4, er 5, r 6, hr 7, wp 8, hbp 9, e 10 and balks 11.
    fillPitchingCounts(*first, texts);
    first->w = 1;
    first->cg = 1;
    first->sh = 1;
    second->l = 1;
    second->hld = 1;
    second->sv = 1;
    second->bs = 1;
    other->w = 1;

    // Q's winning line is listed between P's, so the sums must skip it by player rather than by
    // position.
    const Pitcher totals = seasonPitchingTotals({first, other, second}, "P");
    EXPECT_EQ(totals.g, 2);
    // Innings 6.2 + 0.2 is 20 + 2 = 22 thirds, which is 7 and one third, shown with the thirds
    // fraction character. The fifth text is er: 5 + 1 = 6, followed by r = 6, so the texts run ip,
    // h, bb, so, er, r, hr, wp, hbp, e, balks.
    EXPECT_EQ(pitchingTotalsTexts(totals), QStringList({QString::fromUtf16(u"7\u2153"), "2", "3", "4", "6",
                                                        "6", "7", "8", "9", "10", "11"}));
    EXPECT_EQ(winLossText(totals), "(1-1)");
    // qs stays 0 because first, the only start, gave up 5 earned runs, more than the 3 a quality
    // start allows.
    EXPECT_EQ(
        std::vector<qint64>({totals.hld, totals.sv, totals.bs, totals.gs, totals.cg, totals.sh, totals.qs}),
        std::vector<qint64>({1, 1, 1, 1, 1, 1, 0}));
}

// total is the summed innings as shortestFloatText prints it; shown is the first totals text,
// which writes thirds as a fraction character.
struct InningsSumCase {
    const char* label;
    std::vector<float> innings;
    QString total;
    QString shown;
};
class InningsSumTest : public testing::TestWithParam<InningsSumCase> {};

// Adding floats directly would give 6.2 + 0.2 = 6.4. Summing in thirds gives 7.1, which is what
// these cases pin down.
TEST_P(InningsSumTest, AddsInThirds) {
    std::vector<PitcherGamePtr> lines;
    for (float ip : GetParam().innings)
        lines.push_back(pitchingLine("P", ip));
    const Pitcher totals = seasonPitchingTotals(lines, "P");
    EXPECT_EQ(shortestFloatText(totals.ip), GetParam().total);
    EXPECT_EQ(pitchingTotalsTexts(totals).front(), GetParam().shown);
}

// Every case sums thirds and carries each three into a whole innings. 6.1 × 3 + 7.2 + 9.0 is 57 +
// 23 + 27 = 107 thirds, which is 35 and two thirds. A whole total is shown with no fraction ("7",
// "1"), and an empty list shows "0" while its float prints "0.0".
INSTANTIATE_TEST_SUITE_P(
    EntryInnings, InningsSumTest,
    testing::Values(InningsSumCase{"NoLines", {}, "0.0", "0"},
                    InningsSumCase{"ThirdsCarry", {6.2f, 0.2f}, "7.1", QString::fromUtf16(u"7\u2153")},
                    InningsSumCase{"ExactCarry", {6.2f, 0.1f}, "7.0", "7"},
                    InningsSumCase{"OneThirdAlone", {0.1f}, "0.1", QString::fromUtf16(u"\u2153")},
                    InningsSumCase{"ThreeThirds", {0.1f, 0.1f, 0.1f}, "1.0", "1"},
                    InningsSumCase{
                        "Season", {6.1f, 6.1f, 6.1f, 7.2f, 9.0f}, "35.2", QString::fromUtf16(u"35\u2154")}),
    [](const auto& info) { return std::string(info.param.label); });

// quality is expected from isQualityStart on one line, and also as qs of 1 or 0 in totals made
// from that line alone.
struct QualityStartCase {
    const char* label;
    float ip;
    qint64 er;
    qint64 gs;
    bool quality;
};
class QualityStartTest : public testing::TestWithParam<QualityStartCase> {};

TEST_P(QualityStartTest, SixInningsThreeEarnedRunsAStart) {
    const QualityStartCase& c = GetParam();
    EXPECT_EQ(isQualityStart(*pitchingLine("P", c.ip, c.er, c.gs)), c.quality);
    // Also checks that the season totals add up qs from the same rule.
    EXPECT_EQ(seasonPitchingTotals({pitchingLine("P", c.ip, c.er, c.gs)}, "P").qs, c.quality ? 1 : 0);
}

// A start (gs 1) of at least six innings with at most three earned runs qualifies. 5.2, which is 5
// and two thirds, falls short, while 6.1 and a 9-inning shutout qualify. gs 0 never does, whatever
// the line.
INSTANTIATE_TEST_SUITE_P(EntryQualityStarts, QualityStartTest,
                         testing::Values(QualityStartCase{"Exactly", 6.0f, 3, 1, true},
                                         QualityStartCase{"ShortByAThird", 5.2f, 3, 1, false},
                                         QualityStartCase{"FourEarnedRuns", 6.0f, 4, 1, false},
                                         QualityStartCase{"NotAStart", 6.0f, 3, 0, false},
                                         QualityStartCase{"CompleteShutout", 9.0f, 0, 1, true},
                                         QualityStartCase{"SixAndAThird", 6.1f, 3, 1, true}),
                         [](const auto& info) { return std::string(info.param.label); });

struct HittingRateCase {
    const char* label;
    qint64 ab, h, dou, tri, hr, bb, hbp, sf;
    QStringList texts; // AVG, SLG, OBP, OPS
};
class HittingRateTest : public testing::TestWithParam<HittingRateCase> {};

// Only the counts the rates read are set; every other Hitter member keeps its default.
TEST_P(HittingRateTest, ComputesAndFormatsTheRates) {
    // The expected texts use a point as the decimal mark, so the locale is pinned for the length
    // of this test.
    const EnglishLocale english;
    const HittingRateCase& c = GetParam();
    Hitter totals;
    totals.ab = c.ab;
    totals.h = c.h;
    totals.dou = c.dou;
    totals.tri = c.tri;
    totals.hr = c.hr;
    totals.bb = c.bb;
    totals.hbp = c.hbp;
    totals.sf = c.sf;
    // hittingRates computes the numbers and threeDecimalRateText formats them, so a failure here
    // may lie in either.
    const HittingRates rates = hittingRates(totals);
    EXPECT_EQ(QStringList({threeDecimalRateText(rates.avg), threeDecimalRateText(rates.slg),
                           threeDecimalRateText(rates.obp), threeDecimalRateText(rates.ops)}),
              c.texts);
}

// EveryBase traces the formulas. AVG is h/ab = 4/10. SLG counts 1 single, 1 double, 1 triple and 1
// homer as 1 + 2 + 3 + 4 = 10 bases over 10 at-bats. OBP is (h + bb + hbp) / (ab + bb + hbp + sf)
// = 5/12 = .417, and OPS = 1.000 + .417. A zero denominator gives .000, so a lone sacrifice fly
// gives OBP 0/1. Walks alone give OBP 2/2 = 1.000.
INSTANTIATE_TEST_SUITE_P(
    EntryRates, HittingRateTest,
    testing::Values(
        HittingRateCase{"ThreeForTenWithADouble", 10, 3, 1, 0, 0, 0, 0, 0, {".300", ".400", ".300", ".700"}},
        HittingRateCase{"Nothing", 0, 0, 0, 0, 0, 0, 0, 0, {".000", ".000", ".000", ".000"}},
        HittingRateCase{"WalksOnly", 0, 0, 0, 0, 0, 2, 0, 0, {".000", ".000", "1.000", "1.000"}},
        HittingRateCase{"SacrificeFlyOnly", 0, 0, 0, 0, 0, 0, 0, 1, {".000", ".000", ".000", ".000"}},
        HittingRateCase{"HitByPitch", 3, 1, 0, 0, 0, 0, 1, 0, {".333", ".333", ".500", ".833"}},
        HittingRateCase{"AboveOne", 4, 2, 0, 0, 1, 0, 0, 0, {".500", "1.250", ".500", "1.750"}},
        HittingRateCase{"EveryBase", 10, 4, 1, 1, 1, 1, 0, 1, {".400", "1.000", ".417", "1.417"}}),
    [](const auto& info) { return std::string(info.param.label); });

struct PitchingRateCase {
    const char* label;
    float ip;
    qint64 er, h, bb;
    QString era;
    QString whip;
};
class PitchingRateTest : public testing::TestWithParam<PitchingRateCase> {};

// Only ip, er, h and bb are set; the rates read no other Pitcher member in these cases.
TEST_P(PitchingRateTest, ComputesAndFormatsTheRates) {
    const EnglishLocale english;
    const PitchingRateCase& c = GetParam();
    Pitcher totals;
    totals.ip = c.ip;
    totals.er = c.er;
    totals.h = c.h;
    totals.bb = c.bb;
    // Innings count as whole plus thirds, not as the float itself: 4.2 is 14/3 innings. ERA is 2 ×
    // 9 / (14/3) = 3.857, shown "3.86", and WHIP is (3 + 1) / (14/3) = 0.857, shown "0.86".
    const PitchingRates rates = pitchingRates(totals);
    EXPECT_EQ(twoDecimalRateText(rates.era), c.era);
    EXPECT_EQ(twoDecimalRateText(rates.whip), c.whip);
}

// 0.1 innings is one third, so one earned run gives ERA 9 × 3 = 27.00 and WHIP 3.00. Zero innings
// give 0.00 for both, whatever the counts.
INSTANTIATE_TEST_SUITE_P(EntryRates, PitchingRateTest,
                         testing::Values(PitchingRateCase{"ThirdsCountAsThirds", 4.2f, 2, 3, 1, "3.86",
                                                          "0.86"},
                                         PitchingRateCase{"NoInnings", 0.0f, 3, 2, 1, "0.00", "0.00"},
                                         PitchingRateCase{"OneThird", 0.1f, 1, 1, 0, "27.00", "3.00"},
                                         PitchingRateCase{"NineInningsOneRun", 9.0f, 1, 4, 0, "1.00", "0.44"},
                                         PitchingRateCase{"Perfect", 9.0f, 0, 0, 0, "0.00", "0.00"}),
                         [](const auto& info) { return std::string(info.param.label); });

// three and two are the expected texts of the same rate at three and two decimals.
struct RateTextCase {
    const char* label;
    double rate;
    QString three;
    QString two;
};
class RateTextTest : public testing::TestWithParam<RateTextCase> {};

// The leading zero is dropped after rounding. 0.9996 rounds to "1.000" and keeps its 1, while
// 0.9994 stays ".999". The two-decimal text always keeps "0.".
TEST_P(RateTextTest, DropsTheLeadingZeroOnlyFromTheThreeDecimalText) {
    const EnglishLocale english;
    EXPECT_EQ(threeDecimalRateText(GetParam().rate), GetParam().three);
    EXPECT_EQ(twoDecimalRateText(GetParam().rate), GetParam().two);
}

// Values of 1 or more keep all their digits ("1.200", "12.500"); only rates below 1 at three
// decimals lose the zero.
INSTANTIATE_TEST_SUITE_P(EntryTexts, RateTextTest,
                         testing::Values(RateTextCase{"Zero", 0.0, ".000", "0.00"},
                                         RateTextCase{"BelowOne", 0.3, ".300", "0.30"},
                                         RateTextCase{"Half", 0.5, ".500", "0.50"},
                                         RateTextCase{"OpsBelowOne", 0.95, ".950", "0.95"},
                                         RateTextCase{"OpsAboveOne", 1.2, "1.200", "1.20"},
                                         RateTextCase{"RoundsUpToOne", 0.9996, "1.000", "1.00"},
                                         RateTextCase{"StaysBelowOne", 0.9994, ".999", "1.00"},
                                         RateTextCase{"TwoDigits", 12.5, "12.500", "12.50"}),
                         [](const auto& info) { return std::string(info.param.label); });

// Under German the decimal mark becomes a comma, and the three-decimal text still drops its
// leading zero (",300").
TEST(EntryRateTexts, FollowTheUsersLocale) {
    // A default-constructed QLocale is the current default, saved here and put back at the end.
    // EXPECT failures do not return early, so the restore always runs.
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(threeDecimalRateText(0.3), ",300");
    EXPECT_EQ(threeDecimalRateText(1.2), "1,200");
    EXPECT_EQ(twoDecimalRateText(3.857), "3,86");
    QLocale::setDefault(saved);
}

// ---- a second line in one game ------------------------------------------------------------------

// A pitching line of the player for the team in the season's game of this number.
PitcherGamePtr lineInGame(const QString& playerID, const QString& teamID, const QString& seasonID,
                          qint64 gameNumber, qint64 w = 0, qint64 l = 0) {
    // Sets only the members the second-line lookups compare, plus w and l for the decision cases.
    auto line = std::make_shared<PitcherGame>();
    line->playerID = playerID;
    line->teamID = teamID;
    line->seasonID = seasonID;
    line->game_number = gameNumber;
    line->w = w;
    line->l = l;
    return line;
}

// A match needs the same player, season and game number. The test repeats the non-matching cases
// with one field changed at a time.
TEST(EntrySecondLine, APlayersLineCountsOnlyInTheSameGameOfTheSameSeason) {
    const std::vector<PitcherGamePtr> lines{lineInGame("P", "T", "S1", 7), lineInGame("Q", "T", "S1", 8)};
    EXPECT_TRUE(hasLineInGame(lines, "P", "S1", 7));
    EXPECT_FALSE(hasLineInGame(lines, "P", "S1", 8)) << "another game";
    EXPECT_FALSE(hasLineInGame(lines, "P", "S2", 7)) << "another season";
    EXPECT_FALSE(hasLineInGame(lines, "Q", "S1", 7)) << "another player";
    // hasLineInGame also accepts hitting lines, and an empty list never matches.
    EXPECT_FALSE(hasLineInGame(std::vector<HitterGamePtr>{}, "P", "S1", 7));
}

// Each case holds one recorded line and the decision being asked about.
struct DecisionHolderCase {
    const char* label;
    PitcherGamePtr line; // the one line already recorded
    PitchingDecision decision;
    QString holder; // expected for player "P" of team "T" in game 7 of season "S1"
};
class OtherPitcherWithDecisionTest : public testing::TestWithParam<DecisionHolderCase> {};

// The result is the other pitcher's player ID, or empty when no line matches.
TEST_P(OtherPitcherWithDecisionTest, NamesAnotherPitcherOfTheSameClubAndGame) {
    const DecisionHolderCase& c = GetParam();
    EXPECT_EQ(otherPitcherWithDecision({c.line}, "T", "S1", 7, c.decision, "P"), c.holder);
}

// A holder must belong to team "T" in game 7 of season "S1", be a player other than "P", and hold
// the decision asked for: a loser asked about the win gives "". A line with no decision, the
// player's own line, and lines of another club, game or season all give an empty result.
INSTANTIATE_TEST_SUITE_P(
    EntrySecondLine, OtherPitcherWithDecisionTest,
    testing::Values(
        DecisionHolderCase{"Winner", lineInGame("Q", "T", "S1", 7, 1), PitchingDecision::Win, "Q"},
        DecisionHolderCase{"Loser", lineInGame("Q", "T", "S1", 7, 0, 1), PitchingDecision::Loss, "Q"},
        DecisionHolderCase{"LoserAskedForTheWin", lineInGame("Q", "T", "S1", 7, 0, 1), PitchingDecision::Win,
                           ""},
        DecisionHolderCase{"NoDecision", lineInGame("Q", "T", "S1", 7), PitchingDecision::Win, ""},
        DecisionHolderCase{"ThePlayerHimself", lineInGame("P", "T", "S1", 7, 1), PitchingDecision::Win, ""},
        DecisionHolderCase{"TheOtherClub", lineInGame("Q", "U", "S1", 7, 1), PitchingDecision::Win, ""},
        DecisionHolderCase{"AnotherGame", lineInGame("Q", "T", "S1", 8, 1), PitchingDecision::Win, ""},
        DecisionHolderCase{"AnotherSeason", lineInGame("Q", "T", "S2", 7, 1), PitchingDecision::Win, ""}),
    [](const auto& info) { return std::string(info.param.label); });

// ---- pitching decision boxes -------------------------------------------------------------------

using Boxes = std::set<DecisionBox>;

// The boxes that stand after a click: the clicked one toggles, then the rules switch others off.
Boxes afterClick(Boxes on, DecisionBox clicked) {
    // Toggle first, so a click on a box that was on turns it off.
    if (on.count(clicked))
        on.erase(clicked);
    else
        on.insert(clicked);
    // The switch-off list depends only on the clicked box. It is applied even when the click
    // turned that box off, as the WinOffStillSwitchesOthersOff case shows.
    for (DecisionBox off : boxesSwitchedOffBy(clicked))
        on.erase(off);
    return on;
}

// Titles map to boxes by exact text: case differs in "w", and a trailing blank in "Save " gives no
// box, as does an empty title.
TEST(EntryDecisionBoxes, TitlesNameTheBoxes) {
    using enum DecisionBox;
    const std::vector<std::pair<QString, DecisionBox>> titles{{"W", Win},
                                                              {"L", Loss},
                                                              {"Hold", Hold},
                                                              {"Save", Save},
                                                              {"Blown Save", BlownSave},
                                                              {"Game Started", GameStarted},
                                                              {"Complete Game", CompleteGame},
                                                              {"Shutout", Shutout}};
    for (const auto& [title, box] : titles)
        EXPECT_EQ(decisionBoxForTitle(title), box) << title.toStdString();
    EXPECT_EQ(decisionBoxForTitle("w"), std::nullopt);
    EXPECT_EQ(decisionBoxForTitle("Save "), std::nullopt);
    EXPECT_EQ(decisionBoxForTitle(""), std::nullopt);
}

// before and after are the full sets of checked boxes around one click.
struct ClickCase {
    const char* label;
    Boxes before;
    DecisionBox clicked;
    Boxes after;
};
class DecisionClickTest : public testing::TestWithParam<ClickCase> {};

// The rules are checked through afterClick, which combines the toggle with boxesSwitchedOffBy.
TEST_P(DecisionClickTest, SwitchesOffWhatCannotStandWithTheClickedBox) {
    EXPECT_EQ(afterClick(GetParam().before, GetParam().clicked), GetParam().after);
}

using enum DecisionBox;
// Every decision box, used as the before set when a click is expected to clear the rest.
const Boxes kAll{Win, Loss, Hold, Save, BlownSave, GameStarted, CompleteGame, Shutout};

// Seen from the cases: Save switches off Win, Loss, Hold, GameStarted and Shutout. Hold clears
// every other box. BlownSave keeps Win or Loss but clears Save, Hold and GameStarted. Win and Loss
// replace each other, and Win also clears Hold and Save. GameStarted clears Hold and BlownSave,
// while CompleteGame and Shutout clear Save but stand with Win and GameStarted.
INSTANTIATE_TEST_SUITE_P(
    EntryRules, DecisionClickTest,
    testing::Values(
        ClickCase{"SaveStandsAlone", {Win, Loss, Hold, GameStarted, Shutout}, Save, {Save}},
        ClickCase{"HoldStandsAlone", kAll, Hold, {}},
        ClickCase{"BlownSaveKeepsTheWin", {Win, Save}, BlownSave, {Win, BlownSave}},
        ClickCase{"BlownSaveKeepsTheLoss", {Loss, Hold, GameStarted}, BlownSave, {Loss, BlownSave}},
        ClickCase{"WinOffStillSwitchesOthersOff", {Win, Loss, Hold, Save, GameStarted}, Win, {GameStarted}},
        ClickCase{"WinReplacesLoss", {Loss, BlownSave}, Win, {Win, BlownSave}},
        ClickCase{"LossReplacesWin", {Win, CompleteGame}, Loss, {Loss, CompleteGame}},
        ClickCase{"StarterBoxesStandTogether",
                  {Win, GameStarted, CompleteGame, Save},
                  Shutout,
                  {Win, GameStarted, CompleteGame, Shutout}},
        ClickCase{"GameStartedEndsRelief", {Hold, BlownSave, Loss}, GameStarted, {Loss, GameStarted}},
        ClickCase{"CompleteGameEndsRelief", {Save}, CompleteGame, {CompleteGame}}),
    [](const auto& info) { return std::string(info.param.label); });

// ---- teams of the popups -----------------------------------------------------------------------

TeamPtr team(const QString& id, const QString& league, const QString& division) {
    // City and name are built from the ID so each team's text is unique. Only ID, league and
    // division matter to the filter tests.
    auto t = std::make_shared<Team>();
    t->ID = id;
    t->city = "City " + id;
    t->name = "Name " + id;
    t->league = league;
    t->division = division;
    return t;
}

// passing is the subset of the four league values whose team passes under these switch settings.
struct LeagueFilterCase {
    const char* label;
    leagues settings;
    std::set<QString> passing; // of "al", "nl", "negro", "Undefined"
};
class LeagueFilterTest : public testing::TestWithParam<LeagueFilterCase> {};

// One team per league value is checked, with the division held at "east", so only the league
// switches decide.
TEST_P(LeagueFilterTest, DropsOnlyWhatTheSwitchesExclude) {
    std::set<QString> passing;
    // The loop variable is a QString built from each string literal, so the set compares QString
    // values.
    for (const QString league : {"al", "nl", "negro", "Undefined"})
        if (teamPassesLeagueFilter(*team("T", league, "east"), GetParam().settings))
            passing.insert(league);
    EXPECT_EQ(passing, GetParam().passing);
}

const std::set<QString> kEveryLeague{"al", "nl", "negro", "Undefined"};

// No switch and a single switch both pass every league. With two switches the league left off is
// dropped, while "Undefined" still passes. All three drop only "Undefined".
INSTANTIATE_TEST_SUITE_P(
    EntryLeagues, LeagueFilterTest,
    testing::Values(LeagueFilterCase{"NoSwitch", {false, false, false}, kEveryLeague},
                    LeagueFilterCase{"OnlyAL", {true, false, false}, kEveryLeague},
                    LeagueFilterCase{"ALAndNL", {true, true, false}, {"al", "nl", "Undefined"}},
                    LeagueFilterCase{"NLAndNegro", {false, true, true}, {"nl", "negro", "Undefined"}},
                    LeagueFilterCase{"AllThree", {true, true, true}, {"al", "nl", "negro"}}),
    [](const auto& info) { return std::string(info.param.label); });

// passing is the subset of the four division values whose team passes; "empty" is a literal
// division value here.
struct DivisionFilterCase {
    const char* label;
    divisions settings;
    std::set<QString> passing; // of "east", "central", "west", "empty"
};
class DivisionFilterTest : public testing::TestWithParam<DivisionFilterCase> {};

// The league is held at "al", so only the division switches decide.
TEST_P(DivisionFilterTest, DropsOnlyWhatTheSwitchesExclude) {
    std::set<QString> passing;
    for (const QString division : {"east", "central", "west", "empty"})
        if (teamPassesDivisionFilter(*team("T", "al", division), GetParam().settings))
            passing.insert(division);
    EXPECT_EQ(passing, GetParam().passing);
}

const std::set<QString> kEveryDivision{"east", "central", "west", "empty"};

// As with leagues, one switch filters nothing. East and West together drop only "central", and all
// three switches drop only "empty".
INSTANTIATE_TEST_SUITE_P(
    EntryDivisions, DivisionFilterTest,
    testing::Values(DivisionFilterCase{"NoSwitch", {false, false, false}, kEveryDivision},
                    DivisionFilterCase{"OnlyWest", {true, false, false}, kEveryDivision},
                    DivisionFilterCase{"EastAndWest", {true, false, true}, {"east", "west", "empty"}},
                    DivisionFilterCase{"AllThree", {true, true, true}, {"east", "central", "west"}}),
    [](const auto& info) { return std::string(info.param.label); });

// The season vectors are the flags that turn the filters on; the settings are the user's switches,
// which are applied only where the season's flags allow.
struct PopupTeamsCase {
    const char* label;
    std::vector<qint64> leaguesInSeason;
    std::vector<qint64> divisionsInSeason;
    leagues leagueSettings;
    divisions divisionSettings;
    QStringList listed;
};
class TeamsForPopupsTest : public testing::TestWithParam<PopupTeamsCase> {};

// The result is compared by ID in order, so both the filtering and the input order are checked.
TEST_P(TeamsForPopupsTest, ListsThePassingTeamsInOrder) {
    const PopupTeamsCase& c = GetParam();
    // One team each of nl, al, negro, al and an all-Undefined team, so every filter case drops a
    // different member.
    const std::vector<TeamPtr> teams{team("A", "nl", "west"), team("B", "al", "east"),
                                     team("C", "negro", "empty"), team("D", "al", "central"),
                                     team("E", "Undefined", "Undefined")};
    QStringList listed;
    for (const TeamPtr& t :
         teamsForPopups(teams, c.leaguesInSeason, c.divisionsInSeason, c.leagueSettings, c.divisionSettings))
        listed << t->ID;
    EXPECT_EQ(listed, c.listed);
}

// With all season flags at 0 the switches are ignored and every team is listed. League flags {1,
// 1, 0} with switches {true, true, false} drop only the negro team C. Division flags with switches
// {true, false, true} drop only the central team D. Combining league and all-three division
// switches drops C and also E, whose division is "Undefined".
INSTANTIATE_TEST_SUITE_P(
    EntryTeams, TeamsForPopupsTest,
    testing::Values(
        PopupTeamsCase{"SeasonWithoutFlagsListsAll",
                       {0, 0, 0},
                       {0, 0, 0},
                       {true, true, false},
                       {true, true, true},
                       {"A", "B", "C", "D", "E"}},
        PopupTeamsCase{"LeagueSwitches", {1, 1, 0}, {0, 0, 0}, {true, true, false}, {}, {"A", "B", "D", "E"}},
        PopupTeamsCase{"AllLeagueSwitchesDropUndefined",
                       {1, 1, 1},
                       {0, 0, 0},
                       {true, true, true},
                       {},
                       {"A", "B", "C", "D"}},
        PopupTeamsCase{
            "DivisionSwitches", {0, 0, 0}, {1, 1, 1}, {}, {true, false, true}, {"A", "B", "C", "E"}},
        PopupTeamsCase{
            "BothFilters", {1, 1, 0}, {1, 1, 1}, {true, true, false}, {true, true, true}, {"A", "B", "D"}}),
    [](const auto& info) { return std::string(info.param.label); });

// ---- players of the popups ---------------------------------------------------------------------

PlayerPtr player(const QString& id, qint64 pitcher, qint64 active) {
    // pitcher and active are stored as numbers, so the roster can hold values other than 0 and 1.
    auto p = std::make_shared<Player>();
    p->ID = id;
    p->pitcher = pitcher;
    p->active = active;
    return p;
}

// hitters and pitchers are the expected IDs, in roster order, from the two lists under these
// options.
struct PlayerListCase {
    const char* label;
    bool includePitchers;
    bool includeInactive;
    QStringList hitters;
    QStringList pitchers;
};
class PlayerListsTest : public testing::TestWithParam<PlayerListCase> {};

// Reduces a player list to its IDs so whole lists compare in one assertion.
QStringList idsOf(const std::vector<PlayerPtr>& players) {
    QStringList ids;
    for (const PlayerPtr& p : players)
        ids << p->ID;
    return ids;
}

// The option flags change which players are listed, never their order.
TEST_P(PlayerListsTest, KeepsTheRosterOrder) {
    const PlayerListCase& c = GetParam();
    // Hitter, inactive pitcher, pitcher, inactive hitter, a flag of another value, pitcher "active 2".
    const std::vector<PlayerPtr> roster{player("H", 0, 1),  player("IP", 1, 0), player("P", 1, 1),
                                        player("IH", 0, 0), player("X", 2, 1),  player("P2", 1, 2)};
    // Pitchers ("IP", "P", "P2") join the hitters list only when includePitchers is set. "X",
    // whose pitcher flag is 2, appears in neither list in any case, while "P2", whose active flag
    // is 2, counts as active.
    EXPECT_EQ(idsOf(hittersList(roster, c.includePitchers, c.includeInactive)), c.hitters);
    EXPECT_EQ(idsOf(pitchersList(roster, c.includeInactive)), c.pitchers);
}

// Inactive players ("IP", "IH") appear only with includeInactive, and in the Everyone case they
// stay at their roster positions.
INSTANTIATE_TEST_SUITE_P(
    EntryPlayers, PlayerListsTest,
    testing::Values(PlayerListCase{"ActiveOnly", false, false, {"H"}, {"P", "P2"}},
                    PlayerListCase{"WithPitchers", true, false, {"H", "P", "P2"}, {"P", "P2"}},
                    PlayerListCase{"WithInactive", false, true, {"H", "IH"}, {"IP", "P", "P2"}},
                    PlayerListCase{"Everyone", true, true, {"H", "IP", "P", "IH", "P2"}, {"IP", "P", "P2"}}),
    [](const auto& info) { return std::string(info.param.label); });

// ---- a team's scheduled games ------------------------------------------------------------------

GamePtr game(qint64 number, const QString& dateText, const QString& homeID = "H",
             const QString& visitorID = "V") {
    // Only number, date text and the two team IDs are set; the schedule and opponent lookups read
    // nothing else here.
    auto g = std::make_shared<Game>();
    g->game_number = number;
    g->dateString = dateText;
    g->homeID = homeID;
    g->visitorID = visitorID;
    return g;
}

// Game 2 appears twice, and three games share "Apr 1, 2019".
TEST(EntryScheduleLists, FirstGameOfEachNumberAndRepeatedDatesMarked) {
    const std::vector<GamePtr> games{game(1, "Apr 1, 2019"), game(2, "Apr 1, 2019"), game(2, "Apr 3, 2019"),
                                     game(3, "Apr 2, 2019"), game(4, "Apr 1, 2019")};
    // One choice is made per game number, in list order, from the first game with that number.
    const std::vector<ScheduledGameChoice> choices = buildScheduleLists(games);
    // Five games with four distinct numbers give four choices.
    ASSERT_EQ(choices.size(), 4u);
    // A date already shown on an earlier choice is marked "(2)". Game 4 is the third choice on
    // "Apr 1" and is still marked "(2)", not "(3)".
    const std::vector<std::pair<QString, QString>> expected{
        {"1", "Apr 1, 2019"}, {"2", "Apr 1, 2019(2)"}, {"3", "Apr 2, 2019"}, {"4", "Apr 1, 2019(2)"}};
    const std::vector<GamePtr> expectedGames{games[0], games[1], games[3], games[4]};
    for (std::size_t i = 0; i < choices.size(); ++i) {
        EXPECT_EQ(std::make_pair(choices[i].numberText, choices[i].dateText), expected[i]) << i;
        // The choice keeps its own game: the date "Apr 3" of the second game 2 is never offered.
        EXPECT_EQ(choices[i].game, expectedGames[i]) << i;
    }
    // No games give no choices.
    EXPECT_TRUE(buildScheduleLists({}).empty());
}

// name and opponentID are the expected pair; name is "Not Found" whenever no loaded team can be
// named.
struct OpponentCase {
    const char* label;
    qint64 gameNumber;
    QString teamID;
    QString name;
    QString opponentID;
};
class OpponentForScheduledGameTest : public testing::TestWithParam<OpponentCase> {};

// Only the first game with the number is looked at, and the team must be its home or visiting
// side.
TEST_P(OpponentForScheduledGameTest, FindsTheOtherSideOfTheFirstGameWithTheNumber) {
    const OpponentCase& c = GetParam();
    auto boston = team("BOS", "al", "east");
    boston->city = "Boston";
    boston->name = "Comets";
    auto york = team("NYC", "al", "east");
    york->city = "New York";
    york->name = "Harbors";
    // Game 3's visitor "GONE" is not among the loaded teams. Game 4 is listed first as SEA against
    // TEX, so the later BOS game 4 is never reached.
    const std::vector<GamePtr> games{game(1, "d", "BOS", "NYC"), game(2, "d", "NYC", "BOS"),
                                     game(3, "d", "BOS", "GONE"), game(4, "d", "SEA", "TEX"),
                                     game(4, "d", "BOS", "NYC")};
    // The name joins the opponent's city and name with a blank, e.g. "New York" + "Harbors".
    EXPECT_EQ(opponentForScheduledGame(games, {boston, york}, c.gameNumber, c.teamID),
              std::make_pair(c.name, c.opponentID));
}

// An opponent found in the game but not loaded still returns its ID, with "Not Found" as the name.
// No game with the number, a team on neither side, an empty team ID, and a first game 4 without
// BOS all return "Not Found" and an empty ID.
INSTANTIATE_TEST_SUITE_P(EntryOpponents, OpponentForScheduledGameTest,
                         testing::Values(OpponentCase{"TeamAtHome", 1, "BOS", "New York Harbors", "NYC"},
                                         OpponentCase{"TeamVisiting", 2, "BOS", "New York Harbors", "NYC"},
                                         OpponentCase{"OtherSide", 2, "NYC", "Boston Comets", "BOS"},
                                         OpponentCase{"OpponentNotLoaded", 3, "BOS", "Not Found", "GONE"},
                                         OpponentCase{"NoGameWithTheNumber", 9, "BOS", "Not Found", ""},
                                         OpponentCase{"TeamOnNeitherSide", 1, "SEA", "Not Found", ""},
                                         OpponentCase{"OnlyTheFirstGameWithTheNumberCounts", 4, "BOS",
                                                      "Not Found", ""},
                                         OpponentCase{"NoTeamChosen", 1, "", "Not Found", ""}),
                         [](const auto& info) { return std::string(info.param.label); });

} // namespace
