/*
 * Checks the season-schedule import helpers against inline text and shipped data files. The
 * helpers under test split text into lines, read the team-abbreviation list, read schedule lines
 * into numbered games, resolve a schedule's team code to a season team through that list, and
 * gather the codes that resolve to nothing. The parameterized suites feed one line followed by a
 * known good line, so each case also proves that a rejected line does not stop the reading. The
 * last sections read the shipped abbreviation resource and the full 2019 schedule file. They then
 * check the whole chain end to end against thirty teams built in a fixture.
 */
#include "SeasonsScheduleImport.h"
#include "CaseNames.h"
#include "StoreStack.h"
#include "Support/QStringPrinter.h"

#include <QFile>
#include <QHash>
#include <QSet>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <ostream>
#include <tuple>

namespace {

using CaseNames::PrintTo;

// Returns an empty string when the file cannot be opened, so callers see a missing file as empty
// text; the shipped-list test turns that into an explicit failure message.
QString readText(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

// The directory comes from the QV_SHARED_DATA_DIR macro given at build time, and the file name is
// read as Latin-1.
QString dataFile(const char* name) {
    return QStringLiteral(QV_SHARED_DATA_DIR "/") + QString::fromLatin1(name);
}

// The list as the program ships it; its resources live in the store library.
QString shippedListText() {
    loadQuorvantellModel();
    // The ":/" prefix is a Qt resource path; if the resource is not registered the open fails and
    // the result is empty text.
    return readText(QStringLiteral(":/Abbr.txt"));
}

// Packs all six fields into a tuple, so one EXPECT_EQ compares a whole record and prints every
// field when they differ.
auto fieldsOf(const Abbreviation& a) {
    return std::make_tuple(a.abbr, a.league, a.city, a.name, a.startYear, a.endYear);
}

// Only city, name and ID are set, which are the fields the team-code cases below depend on.
TeamPtr makeTeam(const QString& city, const QString& name, const QString& id) {
    auto team = std::make_shared<Team>();
    team->city = city;
    team->name = name;
    team->ID = id;
    return team;
}

// ---- Lines -------------------------------------------------------------------------------------

struct SplitCase {
    const char* label;
    QString text;
    QStringList lines;
};
// Each SplitCase label becomes the test's name through the lambda passed to the instantiation.
class SplitAtNewlinesTest : public testing::TestWithParam<SplitCase> {};

TEST_P(SplitAtNewlinesTest, SplitsAtEveryNewlineCharacter) {
    EXPECT_EQ(splitAtNewlines(GetParam().text), GetParam().lines);
}

// The cases pin that LF, CR, VT, FF, U+0085, U+2028 and U+2029 each end a line on their own. CR LF
// therefore counts as two breaks and leaves an empty line between the two parts. A tab does not
// split, and empty text yields one empty line rather than none.
INSTANTIATE_TEST_SUITE_P(
    Lines, SplitAtNewlinesTest,
    testing::Values(SplitCase{"EmptyText", "", {""}}, SplitCase{"NoNewline", "abc", {"abc"}},
                    SplitCase{"LineFeed", "a\nb", {"a", "b"}},
                    SplitCase{"TrailingLineFeedLeavesEmptyLine", "a\n", {"a", ""}},
                    SplitCase{"CarriageReturnLineFeedLeavesEmptyLine", "a\r\nb", {"a", "", "b"}},
                    SplitCase{"CarriageReturn", "a\rb", {"a", "b"}},
                    SplitCase{"VerticalTabAndFormFeed", "a\vb\fc", {"a", "b", "c"}},
                    SplitCase{"NextLine", QString::fromUtf16(u"a\u0085b"), {"a", "b"}},
                    SplitCase{"LineSeparator", QString::fromUtf16(u"a\u2028b"), {"a", "b"}},
                    SplitCase{"ParagraphSeparator", QString::fromUtf16(u"a\u2029b"), {"a", "b"}},
                    SplitCase{"TabIsNoNewline", "a\tb", {"a\tb"}}),
    [](const auto& info) { return std::string(info.param.label); });

// ---- Abbreviation list -------------------------------------------------------------------------

struct AbbreviationLineCase {
    const char* label;
    QString line;
    bool read;
    Abbreviation record;
};
// The expected record for every HOU case that reads, so quoting, stray quotes and an extra seventh
// field must all give back exactly these six values.
const Abbreviation kHouston{"HOU", "AL", "Houston", "Astros / Colts", 1962, 2026};

class AbbreviationLineTest : public testing::TestWithParam<AbbreviationLineCase> {};

TEST_P(AbbreviationLineTest, ReadsOrSkipsTheLine) {
    const AbbreviationLineCase& c = GetParam();
    // A good line after the one under test shows that a skipped line does not stop the reading.
    const std::vector<Abbreviation> records =
        parseAbbreviations(c.line + QStringLiteral("\nSEA,AL,Seattle,Mariners,1977,2026"));
    // Two records when the line under test is read; one when only the trailing Seattle line
    // survives.
    ASSERT_EQ(records.size(), c.read ? 2u : 1u);
    if (c.read) {
        EXPECT_EQ(fieldsOf(records.front()), fieldsOf(c.record));
    }
    // Checked in both branches, so a skipped line must never swallow or alter the line after it.
    EXPECT_EQ(records.back().abbr, "SEA");
}

// Text fields keep their blanks and lose every double quote, and quotes do not protect commas: the
// LAA line splits into seven fields, giving city "Los Angeles", name " CA" and years 1961 and
// 1965. A year must be a whole signed integer with nothing around it. A blank, a decimal point, a
// bare sign, letters or a value one past the largest qint64 rejects the line, as do fewer than six
// fields and an empty line.
INSTANTIATE_TEST_SUITE_P(
    Abbreviations, AbbreviationLineTest,
    testing::Values(
        AbbreviationLineCase{"PlainLine", "HOU,AL,Houston,Astros / Colts,1962,2026", true, kHouston},
        AbbreviationLineCase{"EveryFieldQuoted", R"("HOU","AL","Houston","Astros / Colts","1962","2026")",
                             true, kHouston},
        AbbreviationLineCase{"QuoteInsideAFieldIsDropped", R"(HOU,AL,Hou"ston,Astros / Colts,19"62,2026)",
                             true, kHouston},
        AbbreviationLineCase{"SevenFieldsGiveTheFirstSix", "HOU,AL,Houston,Astros / Colts,1962,2026,extra",
                             true, kHouston},
        AbbreviationLineCase{"CommaInsideQuotesSplits",
                             R"(LAA,AL,"Los Angeles, CA",1961,1965,Angels)",
                             true,
                             {"LAA", "AL", "Los Angeles", " CA", 1961, 1965}},
        AbbreviationLineCase{"BlanksAreKept",
                             " HOU, AL,Houston , Astros,1962,2026",
                             true,
                             {" HOU", " AL", "Houston ", " Astros", 1962, 2026}},
        AbbreviationLineCase{"SignedYears",
                             "XXX,AL,Nowhere,Ghosts,+1900,-5",
                             true,
                             {"XXX", "AL", "Nowhere", "Ghosts", 1900, -5}},
        AbbreviationLineCase{"EmptyTextFieldsAreRead", ",,,,1900,1901", true, {"", "", "", "", 1900, 1901}},
        AbbreviationLineCase{"FiveFields", "HOU,AL,Houston,Astros,1962", false, {}},
        AbbreviationLineCase{"EmptyLine", "", false, {}},
        AbbreviationLineCase{"CarriageReturnEnding", "\r", false, {}},
        AbbreviationLineCase{"HeaderLine", "TEAM_ID,LEAGUE,CITY,NICKNAME,FIRST_YEAR,LAST_YEAR", false, {}},
        AbbreviationLineCase{"EmptyYear", "HOU,AL,Houston,Astros,,2026", false, {}},
        AbbreviationLineCase{"LettersInYear", "HOU,AL,Houston,Astros,1962,now", false, {}},
        AbbreviationLineCase{"BlankBeforeYear", "HOU,AL,Houston,Astros, 1962,2026", false, {}},
        AbbreviationLineCase{"BlankAfterYear", "HOU,AL,Houston,Astros,1962,2026 ", false, {}},
        AbbreviationLineCase{"DecimalYear", "HOU,AL,Houston,Astros,1962.0,2026", false, {}},
        AbbreviationLineCase{"SignOnly", "HOU,AL,Houston,Astros,-,2026", false, {}},
        AbbreviationLineCase{
            "YearBeyond64Bits", "HOU,AL,Houston,Astros,1962,9223372036854775808", false, {}}),
    [](const auto& info) { return std::string(info.param.label); });

// The junk line is dropped, both NYA records are kept in file order with no merging of duplicates,
// and the CR LF copy must give identical records because the empty pieces between CR and LF are
// skipped like blank lines.
TEST(AbbreviationList, FileOrderAndSameRecordsWhateverTheLineEnding) {
    const QString lf = QStringLiteral("NYA,AL,New York,Yankees,1903,2026\n"
                                      "junk\n"
                                      "NYA,AL,New York,Highlanders,1903,1912\n"
                                      "BOS,AL,Boston,Red Sox,1901,2026\n");
    QString crlf = lf;
    crlf.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));

    // Parsed separately so the two results can be compared field by field below.
    const std::vector<Abbreviation> fromLf = parseAbbreviations(lf);
    const std::vector<Abbreviation> fromCrlf = parseAbbreviations(crlf);
    ASSERT_EQ(fromLf.size(), 3u);
    ASSERT_EQ(fromCrlf.size(), 3u);
    for (std::size_t i = 0; i < fromLf.size(); ++i)
        EXPECT_EQ(fieldsOf(fromLf[i]), fieldsOf(fromCrlf[i]));
    EXPECT_EQ(fromLf[0].name, "Yankees");
    EXPECT_EQ(fromLf[1].name, "Highlanders");
    EXPECT_EQ(fromLf[2].abbr, "BOS");
}

// ---- Schedule file -----------------------------------------------------------------------------

struct ScheduleLineCase {
    // One schedule line under test; visitor, home and day are only checked when read is true.
    const char* label;
    QString line;
    bool read;
    QString visitor;
    QString home;
    QDate day;
};
// The sample line's game day, expected at local midnight.
const QDate kOpeningDay(2019, 3, 28);

class ScheduleLineTest : public testing::TestWithParam<ScheduleLineCase> {};

TEST_P(ScheduleLineTest, ReadsOrSkipsTheLine) {
    const ScheduleLineCase& c = GetParam();
    // A good line after the one under test: it is game 1 exactly when the line under test is skipped.
    const ScheduleFile file =
        readSchedule(c.line + QStringLiteral("\n20190929,0,Sun,TBA,AL,162,TOR,AL,162,d,,"));
    const std::vector<ScheduleGame>& games = file.games;
    ASSERT_EQ(games.size(), c.read ? 2u : 1u);
    // A skipped line is counted, unless there was nothing on it to read.
    EXPECT_EQ(file.skippedLines, c.read || c.line.trimmed().isEmpty() ? 0 : 1);
    EXPECT_EQ(games.back().visitorCode, "TBA");
    // Game numbers count read lines only, so the trailing line is game 2 when the line under test
    // was read and game 1 when it was skipped.
    EXPECT_EQ(games.back().game_number, static_cast<qint64>(games.size()));
    if (!c.read)
        return;
    const ScheduleGame& game = games.front();
    EXPECT_EQ(game.game_number, 1);
    EXPECT_EQ(game.visitorCode, c.visitor);
    EXPECT_EQ(game.homeCode, c.home);
    EXPECT_EQ(game.date, c.day.startOfDay());
    // The date must carry Qt::LocalTime, not merely equal local midnight, so a date in UTC or at a
    // fixed offset fails here.
    EXPECT_EQ(game.date.timeSpec(), Qt::LocalTime);
}

// The visitor is the fourth field and home the seventh, so the quoted "Thu,Fri" splits and shifts
// them to "Fri" and "1". A line needs at least seven fields; "20190328,,,,,," is the shortest and
// gives empty codes. The date must be exactly eight digits at the very start, naming a real day:
// 2020-02-29 reads, while 2019-02-30, month 13, a sign, a leading blank, dashes or seven or nine
// digits do not.
INSTANTIATE_TEST_SUITE_P(
    Schedule, ScheduleLineTest,
    testing::Values(
        ScheduleLineCase{"RetrosheetLine", R"("20190328","0","Thu","ANA","AL",1,"OAK","AL",3,"d","","")",
                         true, "ANA", "OAK", kOpeningDay},
        ScheduleLineCase{"SameLineWithoutQuotes", "20190328,0,Thu,ANA,AL,1,OAK,AL,3,d,,", true, "ANA", "OAK",
                         kOpeningDay},
        ScheduleLineCase{"SevenFields", "20190328,0,Thu,ANA,AL,1,OAK", true, "ANA", "OAK", kOpeningDay},
        ScheduleLineCase{"ShortestUsableLine", "20190328,,,,,,", true, "", "", kOpeningDay},
        ScheduleLineCase{"LeapDay", "20200229,0,Sat,SEA,AL,1,BOS", true, "SEA", "BOS", QDate(2020, 2, 29)},
        ScheduleLineCase{"BlanksInCodesAreKept", "20190328,0,Thu, ANA,AL,1,OAK ,AL,3", true, " ANA", "OAK ",
                         kOpeningDay},
        ScheduleLineCase{"CommaInsideQuotesSplits", R"(20190328,0,"Thu,Fri",ANA,AL,1,OAK)", true, "Fri", "1",
                         kOpeningDay},
        ScheduleLineCase{"SixFields", "20190328,0,Thu,ANA,AL,1", false, {}, {}, {}},
        ScheduleLineCase{"FiveFields", "20190328,0,Thu,ANA,AL", false, {}, {}, {}},
        ScheduleLineCase{"TenCharacters", "20190328,,", false, {}, {}, {}},
        ScheduleLineCase{"ElevenCharactersTooFewFields", "20190328,,,", false, {}, {}, {}},
        ScheduleLineCase{"EmptyLine", "", false, {}, {}, {}},
        ScheduleLineCase{"OnlyBlanksAndTabs", "   \t        \t ", false, {}, {}, {}},
        ScheduleLineCase{"HeaderLine", "date,type,day,visitor,vleague,vgame,home,hleague", false, {}, {}, {}},
        ScheduleLineCase{"DayThatDoesNotExist", "20190230,0,Sat,ANA,AL,1,OAK", false, {}, {}, {}},
        ScheduleLineCase{"MonthThirteen", "20191301,0,Sat,ANA,AL,1,OAK", false, {}, {}, {}},
        ScheduleLineCase{"SevenDigits", "2019328,0,Thu,ANA,AL,1,OAK", false, {}, {}, {}},
        ScheduleLineCase{"NineDigits", "201903280,0,Thu,ANA,AL,1,OAK", false, {}, {}, {}},
        ScheduleLineCase{"Dashes", "2019-03-28,0,Thu,ANA,AL,1,OAK", false, {}, {}, {}},
        ScheduleLineCase{"BlankBeforeDate", " 20190328,0,Thu,ANA,AL,1,OAK", false, {}, {}, {}},
        ScheduleLineCase{"SignedYear", "+2019032,0,Thu,ANA,AL,1,OAK", false, {}, {}, {}},
        ScheduleLineCase{"EmptyDate", ",0,Thu,ANA,AL,1,OAK,AL,3,d", false, {}, {}, {}}),
    [](const auto& info) { return std::string(info.param.label); });

// Of the seven lines, three are read (1 April, 2 April and 30 March). Three are skipped and
// counted: "short", 31 February and the five-field line. Numbering runs 1, 2, 3 across the gaps,
// and the CR LF copy must give the same result.
TEST(ScheduleFile, NumbersUsableLinesInFileOrderWithoutGaps) {
    const QString text = QStringLiteral("20190401,0,Mon,AAA,AL,9,BBB,AL,9\n"
                                        "\n"
                                        "short\n"
                                        "20190402,0,Tue,CCC,AL,9,DDD\n"
                                        "20190231,0,Wed,XXX,AL,9,YYY\n"
                                        "20190403,0,Wed,EEE,AL\n"
                                        "20190330,0,Sat,FFF,AL,9,GGG\n");
    QString crlf = text;
    crlf.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));

    for (const QString& file : {text, crlf}) {
        const ScheduleFile parsed = readSchedule(file);
        // The blank line and the pieces between CR and LF are not counted as skipped.
        EXPECT_EQ(parsed.skippedLines, 3);
        const std::vector<ScheduleGame>& games = parsed.games;
        ASSERT_EQ(games.size(), 3u);
        EXPECT_EQ(games[0].game_number, 1);
        EXPECT_EQ(games[0].visitorCode, "AAA");
        EXPECT_EQ(games[1].game_number, 2);
        EXPECT_EQ(games[1].homeCode, "DDD");
        // File order, not date order.
        EXPECT_EQ(games[2].game_number, 3);
        // The third game is dated before the first two, yet it is numbered after them.
        EXPECT_EQ(games[2].date, QDate(2019, 3, 30).startOfDay());
    }
}

// ---- Team codes --------------------------------------------------------------------------------

struct TeamCodeCase {
    // listed says the code has an entry in the abbreviation list, found says a team matched that
    // entry, and teamID holds either the team's ID or the text reported when there is none.
    const char* label;
    QString code;
    QString teamID;
    bool listed;
    bool found;
};
class TeamCodeTest : public testing::TestWithParam<TeamCodeCase> {
protected:
    // Entry order matters: the first NYA entry names Yankees, which no team carries, so the later
    // Highlanders entry is never reached. The leading blanks in " TOR" and " Mariners" test exact
    // code lookup and contained-name matching.
    const std::vector<Abbreviation> list{
        {"HOU", "AL", "Houston", "Astros / Colts / Colt .45's", 1962, 2026},
        {"PHI", "NL", "Philadelphia", "Phillies / Blue Jays / Quakers", 1883, 2026},
        {"NYA", "AL", "New York", "Yankees", 1913, 2026},
        {"NYA", "AL", "New York", "Highlanders", 1903, 1912},
        {"SEA", "AL", "Seattle", " Mariners", 1977, 2026},
        {" TOR", "AL", "Toronto", "Blue Jays", 1977, 2026},
        {"CHA", "AL", "Chicago", "Sox", 1901, 2026},
        {"NIL", "", "", "", 0, 0},
    };
    // In city order, as the season's teams are loaded; the unnamed team comes first.
    const std::vector<TeamPtr> teams{
        makeTeam("", "", "T-UNNAMED"),
        makeTeam("Chicago", "White Sox", "T-CHA"),
        makeTeam("Houston", "Astros", "T-HOU"),
        makeTeam("New York", "Highlanders", "T-NYH"),
        makeTeam("Philadelphia", "Phillies", "T-PHI"),
        makeTeam("Seattle", "Mariners", "T-SEA"),
        makeTeam("Toronto", "Blue Jays", "T-TOR"),
    };
};

TEST_P(TeamCodeTest, ResolvesTheCode) {
    const TeamCodeCase& c = GetParam();
    const TeamCodeMatch match = matchTeamCode(c.code, list, teams);
    EXPECT_EQ(match.teamID, c.teamID);
    EXPECT_EQ(match.listed, c.listed);
    EXPECT_EQ(match.found, c.found);
}

// The code is looked up exactly, with case and blanks included, and only its first entry is tried.
// A team matches when its nickname appears inside the entry's name, never the reverse ("White Sox"
// is not inside "Sox"). Empty names match nothing, which keeps the unnamed first team from
// matching every entry. An unlisted code reports "<code> does not match"; a listed code with no
// team reports "Not found".
INSTANTIATE_TEST_SUITE_P(
    TeamCodes, TeamCodeTest,
    testing::Values(TeamCodeCase{"TeamNameContainedInEntryName", "HOU", "T-HOU", true, true},
                    TeamCodeCase{"FirstTeamInListOrderWins", "PHI", "T-PHI", true, true},
                    TeamCodeCase{"BlankInEntryNameStillContainsTeamName", "SEA", "T-SEA", true, true},
                    TeamCodeCase{"CodeWithBlankMatchesOnlyExactly", " TOR", "T-TOR", true, true},
                    TeamCodeCase{"CodeWithoutTheListsBlank", "TOR", "TOR does not match", false, false},
                    TeamCodeCase{"OnlyTheFirstEntryOfACodeIsTried", "NYA", "Not found", true, false},
                    TeamCodeCase{"EntryNameInsideTeamNameIsNoMatch", "CHA", "Not found", true, false},
                    TeamCodeCase{"EmptyNamesMatchNothing", "NIL", "Not found", true, false},
                    TeamCodeCase{"CodeIsCaseSensitive", "hou", "hou does not match", false, false},
                    TeamCodeCase{"UnknownCode", "MIA", "MIA does not match", false, false},
                    TeamCodeCase{"EmptyCode", "", " does not match", false, false}),
    [](const auto& info) { return std::string(info.param.label); });

// The city is not compared: Toronto's "Blue Jays" sits inside the PHI entry's name and, being
// first in the given order, wins over Philadelphia. With no teams at all, the listed code reports
// "Not found".
TEST(TeamCode, FollowsTheOrderOfTheTeamsGiven) {
    const std::vector<Abbreviation> list{{"PHI", "NL", "Philadelphia", "Phillies / Blue Jays", 1883, 2026}};
    const std::vector<TeamPtr> teams{makeTeam("Toronto", "Blue Jays", "T-TOR"),
                                     makeTeam("Philadelphia", "Phillies", "T-PHI")};
    EXPECT_EQ(matchTeamCode("PHI", list, teams).teamID, "T-TOR");
    EXPECT_EQ(matchTeamCode("PHI", list, {}).teamID, "Not found");
}

// Each code is listed once, where it first appears (the visiting club first), by why it has no team;
// a game counts once however many of its codes are unmatched.
TEST(UnmatchedCodes, ListsEachCodeOnceByWhyAndCountsItsGames) {
    const std::vector<Abbreviation> list{{"NYA", "AL", "New York", "Yankees", 1913, 2026},
                                         {"BOS", "AL", "Boston", "Red Sox", 1908, 2026},
                                         {"SEA", "AL", "Seattle", "Mariners", 1977, 2026}};
    const std::vector<TeamPtr> teams{makeTeam("Boston", "Red Sox", "T-BOS"),
                                     makeTeam("New York", "Yankees", "T-NYA")};
    const auto game = [](const char* visitor, const char* home) {
        ScheduleGame g;
        g.visitorCode = QLatin1String(visitor);
        g.homeCode = QLatin1String(home);
        return g;
    };
    const std::vector<ScheduleGame> games{game("NYA", "BOS"), game("XYZ", "SEA"), game("BOS", "SEA"),
                                          game("SEA", "XYZ"), game("NYA", "ABC")};
    const UnmatchedTeamCodes unmatched = unmatchedTeamCodes(games, list, teams);
    EXPECT_EQ(unmatched.unlisted, (QStringList{"XYZ", "ABC"}));
    EXPECT_EQ(unmatched.withoutTeam, QStringList{"SEA"});
    // Games 2 to 5 each hold at least one unmatched code and game 1 holds none, giving 4; game 2
    // has two unmatched codes but counts once.
    EXPECT_EQ(unmatched.games, 4);
    EXPECT_FALSE(unmatched.isEmpty());

    // The fully matched first game alone leaves both lists empty and counts no game; no games at
    // all give an empty result even with no teams.
    const UnmatchedTeamCodes matched = unmatchedTeamCodes({games[0]}, list, teams);
    EXPECT_TRUE(matched.isEmpty());
    EXPECT_EQ(matched.games, 0);
    EXPECT_TRUE(unmatchedTeamCodes({}, list, {}).isEmpty());
}

// ---- The shipped list --------------------------------------------------------------------------

QStringList retrosheetCodes() {
    // Collects the first column of TEAMABR.TXT with quotes removed and the second column of
    // CurrentNames.csv. Index 0 of each file is skipped as its header, and empty codes such as the
    // one after a trailing newline are dropped. A code may appear in both files.
    QStringList codes;
    const QStringList teamList = splitAtNewlines(readText(dataFile("TEAMABR.TXT")));
    for (qsizetype i = 1; i < teamList.size(); ++i) {
        const QString code = teamList[i].section(QLatin1Char(','), 0, 0).remove(QLatin1Char('"'));
        if (!code.isEmpty())
            codes.append(code);
    }
    const QStringList franchises = splitAtNewlines(readText(dataFile("CurrentNames.csv")));
    for (qsizetype i = 1; i < franchises.size(); ++i) {
        const QString code = franchises[i].section(QLatin1Char(','), 1, 1);
        if (!code.isEmpty())
            codes.append(code);
    }
    return codes;
}

TEST(ShippedAbbreviationList, HasOneRecordForEveryRetrosheetCode) {
    const QString text = shippedListText();
    ASSERT_FALSE(text.isEmpty()) << "the resource :/Abbr.txt is missing";
    const std::vector<Abbreviation> records = parseAbbreviations(text);

    // Counts records per code, so a duplicate in the shipped list shows as 2 and a missing code as
    // 0.
    QHash<QString, int> perCode;
    for (const Abbreviation& record : records)
        ++perCode[record.abbr];
    const QStringList codes = retrosheetCodes();
    ASSERT_FALSE(codes.isEmpty());
    for (const QString& code : codes)
        EXPECT_EQ(perCode.value(code), 1) << code.toStdString();
    // The number of distinct codes in the list must equal the number in the data files, so the
    // list carries no code the files lack.
    EXPECT_EQ(perCode.size(), QSet<QString>(codes.begin(), codes.end()).size());

    // Only the notice line is not a record: a field with a comma would have cost a line.
    const qsizetype nonEmptyLines = splitAtNewlines(text).size() - splitAtNewlines(text).count(QString());
    EXPECT_EQ(static_cast<qsizetype>(records.size()), nonEmptyLines - 1);
    EXPECT_TRUE(text.startsWith(QStringLiteral("The information used here was obtained free of charge")));
}

struct ShippedRecordCase {
    const char* code;
    QStringList namesInOrder; // each must be in the entry's name, in this order
    qint64 startYear;
    qint64 endYear;
};
// Makes gtest print a case as its code alone.
void PrintTo(const ShippedRecordCase& c, std::ostream* out) {
    *out << c.code;
}

class ShippedRecordTest : public testing::TestWithParam<ShippedRecordCase> {};

TEST_P(ShippedRecordTest, CarriesEveryNicknameCurrentFirstAndTheFullSpan) {
    const ShippedRecordCase& c = GetParam();
    const std::vector<Abbreviation> records = parseAbbreviations(shippedListText());
    const auto entry = std::find_if(records.begin(), records.end(),
                                    [&](const Abbreviation& a) { return a.abbr == QLatin1String(c.code); });
    ASSERT_NE(entry, records.end()) << c.code;
    // The current nickname must lead the entry's name, not just appear somewhere in it.
    EXPECT_TRUE(entry->name.startsWith(c.namesInOrder.front())) << entry->name.toStdString();
    // Starts below every index, so the first name only needs to be present; indexOf returns -1 for
    // a missing name, which then fails EXPECT_GT.
    qsizetype previous = -1;
    for (const QString& name : c.namesInOrder) {
        const qsizetype at = entry->name.indexOf(name);
        EXPECT_GT(at, previous) << name.toStdString() << " in " << entry->name.toStdString();
        previous = at;
    }
    EXPECT_EQ(entry->startYear, c.startYear);
    EXPECT_EQ(entry->endYear, c.endYear);
}

INSTANTIATE_TEST_SUITE_P(
    ShippedAbbreviationList, ShippedRecordTest,
    testing::Values(ShippedRecordCase{"HOU", {"Astros", "Colts", "Colt .45's"}, 1962, 2026},
                    ShippedRecordCase{"MIA", {"Marlins"}, 2012, 2026},
                    ShippedRecordCase{"FLO", {"Marlins"}, 1993, 2011},
                    ShippedRecordCase{"TBA", {"Rays", "Devil Rays"}, 1998, 2026},
                    ShippedRecordCase{"CHN", {"Cubs", "Orphans", "Colts", "White Stockings"}, 1876, 2026},
                    ShippedRecordCase{"NYA", {"Yankees", "Highlanders", "Hilltoppers"}, 1903, 2026},
                    ShippedRecordCase{"SLN", {"Cardinals", "Perfectos", "Browns"}, 1882, 2026},
                    ShippedRecordCase{"PIT", {"Pirates", "Alleghenys", "Innocents"}, 1887, 2026},
                    ShippedRecordCase{"MIL", {"Brewers"}, 1970, 2026}),
    [](const auto& info) { return std::string(info.param.code); });

// ---- A real season -----------------------------------------------------------------------------

struct MajorLeagueTeam {
    const char* code;
    const char* city;
    const char* nickname;
};

// The thirty clubs of the 2019 schedule in code order; the fixture turns each into a team whose ID
// is "TEAM-" followed by its code.
const MajorLeagueTeam k2019Teams[] = {
    {"ANA", "Los Angeles", "Angels"},    {"ARI", "Arizona", "Diamondbacks"},
    {"ATL", "Atlanta", "Braves"},        {"BAL", "Baltimore", "Orioles"},
    {"BOS", "Boston", "Red Sox"},        {"CHA", "Chicago", "White Sox"},
    {"CHN", "Chicago", "Cubs"},          {"CIN", "Cincinnati", "Reds"},
    {"CLE", "Cleveland", "Indians"},     {"COL", "Colorado", "Rockies"},
    {"DET", "Detroit", "Tigers"},        {"HOU", "Houston", "Astros"},
    {"KCA", "Kansas City", "Royals"},    {"LAN", "Los Angeles", "Dodgers"},
    {"MIA", "Miami", "Marlins"},         {"MIL", "Milwaukee", "Brewers"},
    {"MIN", "Minnesota", "Twins"},       {"NYA", "New York", "Yankees"},
    {"NYN", "New York", "Mets"},         {"OAK", "Oakland", "Athletics"},
    {"PHI", "Philadelphia", "Phillies"}, {"PIT", "Pittsburgh", "Pirates"},
    {"SDN", "San Diego", "Padres"},      {"SEA", "Seattle", "Mariners"},
    {"SFN", "San Francisco", "Giants"},  {"SLN", "St. Louis", "Cardinals"},
    {"TBA", "Tampa Bay", "Rays"},        {"TEX", "Texas", "Rangers"},
    {"TOR", "Toronto", "Blue Jays"},     {"WAS", "Washington", "Nationals"},
};

class Season2019Test : public testing::Test {
protected:
    void SetUp() override {
        for (const MajorLeagueTeam& t : k2019Teams) {
            const QString id = QStringLiteral("TEAM-") + QLatin1String(t.code);
            teams.push_back(makeTeam(QLatin1String(t.city), QLatin1String(t.nickname), id));
            // Lets tests map a code to the ID it should resolve to, and an ID back to its code
            // with key().
            idOfCode.insert(QLatin1String(t.code), id);
        }
        // The season's teams are loaded in city order.
        std::stable_sort(teams.begin(), teams.end(), [](const TeamPtr& a, const TeamPtr& b) {
            // stable_sort keeps code order among clubs that share a city, so the Angels stay
            // before the Dodgers and the White Sox before the Cubs.
            return QString::compare(a->city, b->city) < 0;
        });
        abbreviations = parseAbbreviations(shippedListText());
        const ScheduleFile file = readSchedule(readText(dataFile("2019SKED.TXT")));
        // An EXPECT, not an ASSERT, so a skipped line is reported while the tests still run on the
        // games that were read.
        EXPECT_EQ(file.skippedLines, 0);
        games = file.games;
    }

    std::vector<TeamPtr> teams;
    QHash<QString, QString> idOfCode;
    std::vector<Abbreviation> abbreviations;
    std::vector<ScheduleGame> games;
};

TEST_F(Season2019Test, EveryGameIsNumberedInFileOrderAndDatedAtLocalMidnight) {
    // The file holds 2428 games, and each must carry its position plus one, with no gaps.
    ASSERT_EQ(games.size(), 2428u);
    for (std::size_t i = 0; i < games.size(); ++i)
        ASSERT_EQ(games[i].game_number, static_cast<qint64>(i + 1));

    const ScheduleGame& first = games.front();
    EXPECT_EQ(first.visitorCode, "ANA");
    EXPECT_EQ(first.homeCode, "OAK");
    EXPECT_EQ(first.date, QDateTime(QDate(2019, 3, 28), QTime(0, 0)));
    EXPECT_EQ(first.date.timeSpec(), Qt::LocalTime);

    const ScheduleGame& last = games.back();
    EXPECT_EQ(last.visitorCode, "TBA");
    EXPECT_EQ(last.homeCode, "TOR");
    EXPECT_EQ(last.date, QDateTime(QDate(2019, 9, 29), QTime(0, 0)));
}

TEST_F(Season2019Test, EveryCodeResolvesToItsOwnTeamThroughTheShippedList) {
    ASSERT_FALSE(abbreviations.empty());
    QSet<QString> codesSeen;
    for (const ScheduleGame& game : games) {
        for (const QString& code : {game.visitorCode, game.homeCode}) {
            codesSeen.insert(code);
            const TeamCodeMatch match = matchTeamCode(code, abbreviations, teams);
            ASSERT_TRUE(match.listed && match.found)
                << "game " << game.game_number << ": " << code.toStdString() << " -> "
                << match.teamID.toStdString();
            // Being listed and found is not enough: the match must be the club's own team, so a
            // nickname contained in another club's entry fails here.
            ASSERT_EQ(match.teamID, idOfCode.value(code)) << code.toStdString();
        }
    }
    EXPECT_EQ(codesSeen.size(), 30);
}

// The 2019 schedule against the clubs a season holds: all thirty, one (a user who keeps the
// Yankees), all but Toronto, none.
TEST_F(Season2019Test, UnmatchedCodesFollowTheClubsTheSeasonLacks) {
    // Builds a season from the fixture's teams that the given test keeps, judging each team by its
    // code found through reverse lookup of its ID. It then returns the unmatched codes of the full
    // schedule against that season.
    const auto withTeams = [this](const std::function<bool(const QString& code)>& kept) {
        std::vector<TeamPtr> season;
        for (const TeamPtr& team : teams)
            if (kept(idOfCode.key(team->ID)))
                season.push_back(team);
        return unmatchedTeamCodes(games, abbreviations, season);
    };
    QStringList allCodes; // in order of first appearance
    qint64 torontoGames = 0;
    for (const ScheduleGame& game : games) {
        for (const QString& code : {game.visitorCode, game.homeCode})
            if (!allCodes.contains(code))
                allCodes.append(code);
        // A game counts once for Toronto, whether Toronto is the visitor or the home club.
        torontoGames +=
            game.visitorCode == QLatin1String("TOR") || game.homeCode == QLatin1String("TOR") ? 1 : 0;
    }
    ASSERT_EQ(allCodes.size(), 30);
    ASSERT_EQ(torontoGames, 162);

    const UnmatchedTeamCodes all = withTeams([](const QString&) { return true; });
    EXPECT_TRUE(all.isEmpty());
    EXPECT_EQ(all.games, 0);

    const UnmatchedTeamCodes yankees =
        withTeams([](const QString& code) { return code == QLatin1String("NYA"); });
    QStringList others = allCodes;
    others.removeAll(QStringLiteral("NYA"));
    EXPECT_EQ(yankees.withoutTeam, others);
    EXPECT_TRUE(yankees.unlisted.isEmpty());
    // Every game has a club other than the Yankees, so all 2428 games count; all thirty codes are
    // in the list, so none is unlisted.
    EXPECT_EQ(yankees.games, 2428);

    const UnmatchedTeamCodes noToronto =
        withTeams([](const QString& code) { return code != QLatin1String("TOR"); });
    EXPECT_EQ(noToronto.withoutTeam, QStringList{"TOR"});
    EXPECT_EQ(noToronto.games, torontoGames);

    const UnmatchedTeamCodes none = withTeams([](const QString&) { return false; });
    EXPECT_EQ(none.withoutTeam, allCodes);
    EXPECT_EQ(none.games, 2428);
}

} // namespace
