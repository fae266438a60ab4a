/*
 * Turns the Entry page's typed texts into checked values and game lines, and builds the texts and
 * lists the page shows. Field texts are judged by checkEntryField and firstUnacceptableField,
 * which rely on boundedNumber and checkInningsText. fillHittingCounts and fillPitchingCounts do no
 * checking of their own, so they are meant to run only after firstUnacceptableField has returned
 * nullopt. Season totals add up one player's lines; innings go through thirds-aware text addition,
 * and the other stats are summed with addCountInto. The remaining functions filter teams and
 * players for the popups, apply the decision-box switching rules, and build the schedule popups
 * from the first game with each number.
 */
#include "EntryEngine.h"

#include "CountSum.h"
#include "DisplayNames.h"
#include "GamePairing.h"
#include "Innings.h"
#include "StatRates.h"
#include "TextNumbers.h"

#include <QLocale>
#include <QSet>
#include <algorithm>
#include <numeric>

namespace {

// These match the tag ranges 1 to 17 and 1 to 11 that fillHittingCounts and fillPitchingCounts
// read, so changing one means changing the other.
constexpr int kHittingFieldCount = 17;
constexpr int kPitchingFieldCount = 11;
// Only this field of a pitching line may hold a point; every other field, hitting or pitching, is
// a plain count.
constexpr int kInningsTag = 1;
// missingBeforeRecording's message spells this bound out as "99,999", so that text must change
// with it.
constexpr qint64 kLargestGameNumber = 99999;
constexpr qint64 kCityAndName = 1;
// Counted after leading zeros are stripped: eighteen nines is below the qint64 maximum, so
// toLongLong cannot overflow, while "000123" counts as only 3 digits.
constexpr qsizetype kLongestNumberDigits = 18; // still fits in 64 bits

bool isDigitsOnly(QStringView text) {
    // An empty text is never digits only, so an empty field is always refused.
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), isAsciiDigit);
}

QStringView withoutLeadingZeros(QStringView digits) {
    qsizetype first = 0;
    // An all-zero text such as "000" comes back as an empty view, which boundedNumber reads as 0.
    while (first < digits.size() && digits[first] == QLatin1Char('0'))
        ++first;
    return digits.mid(first);
}

// Digits only (no sign, blank, point or other script's digits) and no larger than `largest`.
std::optional<qint64> boundedNumber(QStringView text, qint64 largest) {
    if (!isDigitsOnly(text))
        return std::nullopt;
    const QStringView significant = withoutLeadingZeros(text);
    if (significant.size() > kLongestNumberDigits)
        return std::nullopt;
    // "0000" leaves nothing significant and gives 0; "0012" gives 12.
    const qint64 value = significant.isEmpty() ? 0 : significant.toLongLong();
    if (value > largest)
        return std::nullopt;
    return value;
}

// The digits after the point name more than two thirds ("3", "10", "03").
bool thirdsAboveTwo(QStringView fraction) {
    const QStringView significant = withoutLeadingZeros(fraction);
    // "03" strips to "3", which is above 2; "10" keeps two digits, so it is too large; "00" strips
    // to empty and gives false.
    return significant.size() > 1 || (significant.size() == 1 && significant[0] > QLatin1Char('2'));
}

// Whole innings, optionally a point and one thirds digit. A missing whole part (".2") is none.
FieldVerdict checkInningsText(QStringView text) {
    // Only the first point is located, so "6.1.2" leaves the fraction "1.2", and isDigitsOnly
    // rejects it as Unacceptable.
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    if (point < 0)
        return boundedNumber(text, kLargestEntryCount) ? FieldVerdict::Acceptable
                                                       : FieldVerdict::Unacceptable;
    const QStringView whole = text.left(point);
    const QStringView fraction = text.mid(point + 1);
    // An empty whole part is allowed here, so ".2" is accepted as two thirds.
    if (!whole.isEmpty() && !boundedNumber(whole, kLargestEntryCount))
        return FieldVerdict::Unacceptable;
    // "6." leaves an empty fraction, which is not digits only and so is Unacceptable.
    if (!isDigitsOnly(fraction))
        return FieldVerdict::Unacceptable;
    if (fraction.size() == 1 && fraction[0] <= QLatin1Char('2'))
        return FieldVerdict::Acceptable;
    // "6.02" would be stored as 6.02, which no innings computation reads as two thirds.
    return thirdsAboveTwo(fraction) ? FieldVerdict::InningsThirdsTooLarge : FieldVerdict::Unacceptable;
}

qint64 countAt(const QStringList& texts, int tag) {
    // Tags are 1-based. QStringList::value gives an empty string for an index past the list, and
    // that empty text reads as 0.
    return entryCount(texts.value(tag - 1));
}

QString countText(qint64 count) {
    return QString::number(count);
}

bool isUnchosen(const QString& id) {
    return id.isEmpty() || id == kUndefined;
}

qint64 flagSum(const std::vector<qint64>& flags) {
    // The flags are folded with addCounts from 0, so an empty vector sums to 0 and turns its
    // filter off in teamsForPopups.
    return std::accumulate(flags.begin(), flags.end(), qint64{0}, addCounts);
}

// At most one of the three is true; the team passes when any one of them agrees with its switch.
bool passesThreeWayFilter(bool isFirst, bool isSecond, bool isThird, bool first, bool second, bool third) {
    // For example, an AL team with the switches (true, false, false) passes on the first
    // comparison.
    return isFirst == first || isSecond == second || isThird == third;
}

} // namespace

// ---- typed fields ----

FieldVerdict checkEntryField(const QString& text, int tag, bool pitchingLine) {
    // The innings check applies only to tag 1 of a pitching line; a hitting line's tag 1 (AB) is a
    // plain count.
    if (pitchingLine && tag == kInningsTag)
        return checkInningsText(text);
    return boundedNumber(text, kLargestEntryCount) ? FieldVerdict::Acceptable : FieldVerdict::Unacceptable;
}

std::optional<FieldProblem> firstUnacceptableField(const QStringList& texts, bool pitchingLine) {
    // Texts past the field count are ignored. A list that is too short yields empty texts for the
    // missing fields, so the first missing tag is reported as Unacceptable.
    const int fieldCount = pitchingLine ? kPitchingFieldCount : kHittingFieldCount;
    for (int tag = 1; tag <= fieldCount; ++tag) {
        const FieldVerdict verdict = checkEntryField(texts.value(tag - 1), tag, pitchingLine);
        // InningsThirdsTooLarge is reported here as well, which lets the caller show its thirds
        // warning before it rejects the line.
        if (verdict != FieldVerdict::Acceptable)
            return FieldProblem{tag, verdict};
    }
    return std::nullopt;
}

qint64 entryCount(const QString& text) {
    // The text is not checked here; QString::toLongLong yields 0 for a text that is not a number.
    return text.toLongLong();
}

float entryInnings(const QString& text) {
    // Innings stay in thirds notation inside the float: "6.2" becomes 6.2f, meaning six and two
    // thirds, not 6.2 innings.
    return text.toFloat();
}

void fillHittingCounts(HitterGame& line, const QStringList& texts) {
    // The order follows hittingTotalsTexts, so entry tag k and totals text k name the same count.
    line.ab = countAt(texts, 1);
    line.r = countAt(texts, 2);
    line.h = countAt(texts, 3);
    line.rbi = countAt(texts, 4);
    line.dou = countAt(texts, 5);
    line.tri = countAt(texts, 6);
    line.hr = countAt(texts, 7);
    line.bb = countAt(texts, 8);
    line.so = countAt(texts, 9);
    line.e = countAt(texts, 10);
    line.hbp = countAt(texts, 11);
    line.dp = countAt(texts, 12);
    line.sf = countAt(texts, 13);
    line.sac = countAt(texts, 14);
    line.sb = countAt(texts, 15);
    line.cs = countAt(texts, 16);
    line.pb = countAt(texts, 17);
}

void fillPitchingCounts(PitcherGame& line, const QStringList& texts) {
    line.ip = entryInnings(texts.value(kInningsTag - 1));
    line.h = countAt(texts, 2);
    line.bb = countAt(texts, 3);
    line.so = countAt(texts, 4);
    line.er = countAt(texts, 5);
    line.r = countAt(texts, 6);
    line.hr = countAt(texts, 7);
    line.wp = countAt(texts, 8);
    line.hbp = countAt(texts, 9);
    line.e = countAt(texts, 10);
    line.balks = countAt(texts, 11);
}

std::optional<qint64> typedGameNumber(const QString& text) {
    // The bound of 99999 rejects signs and overlong texts, and the check below turns away "0" and
    // "00000".
    const std::optional<qint64> number = boundedNumber(text, kLargestGameNumber);
    if (!number || *number < 1)
        return std::nullopt;
    return number;
}

QString missingBeforeRecording(const QString& teamID, const QString& opponentID, qint64 gameNumber) {
    // The checks run in a fixed order and only the first failure is reported, so an unchosen team
    // hides every later problem.
    if (isUnchosen(teamID))
        return QStringLiteral("Choose a team");
    if (isUnchosen(opponentID))
        return QStringLiteral("Choose an opponent");
    if (teamID == opponentID)
        return QStringLiteral("Team and Opponent match");
    // The text names kLargestGameNumber.
    if (gameNumber < 1 || gameNumber > kLargestGameNumber)
        return QStringLiteral("Game number must be from 1 to 99,999");
    return {};
}

// ---- the game a typed number joins ----

QString typedGameRefusal(const std::vector<GamePtr>& games, const std::vector<TeamPtr>& teams,
                         qint64 gameNumber, const QString& teamID, const QString& opponentID) {
    // Only the first game carrying the number is judged, even when more than one game has it.
    const auto game = std::find_if(games.begin(), games.end(),
                                   [gameNumber](const GamePtr& g) { return g->game_number == gameNumber; });
    if (game == games.end())
        return {};
    const QStringList clubs = clubsOfGame(sidesOf(**game), teams);
    if (lineFitsClubs(clubs, teamID, opponentID))
        return {};
    // The refusal is the gameIsBetween text from pairingMismatch with the advice appended.
    return pairingMismatch(gameNumber, clubs, teamID, teams).gameIsBetween +
           QStringLiteral(": choose another game number or opponent");
}

// ---- a second line in one game ----

QString otherPitcherWithDecision(const std::vector<PitcherGamePtr>& lines, const QString& teamID,
                                 const QString& seasonID, qint64 gameNumber, PitchingDecision decision,
                                 const QString& playerID) {
    for (const PitcherGamePtr& line : lines) {
        // Any positive value in the W or L field counts as carrying the decision. The player's own
        // lines are skipped, so re-entering his own line raises no conflict. The first match in
        // list order is returned.
        const qint64 flag = decision == PitchingDecision::Win ? line->w : line->l;
        if (flag > 0 && line->teamID == teamID && line->seasonID == seasonID &&
            line->game_number == gameNumber && line->playerID != playerID)
            return line->playerID;
    }
    return {};
}

// ---- season totals ----

Hitter seasonHittingTotals(const std::vector<HitterGamePtr>& lines, const QString& playerID) {
    Hitter totals;
    for (const HitterGamePtr& line : lines) {
        if (line->playerID != playerID)
            continue;
        addCountInto(totals.ab, line->ab);
        addCountInto(totals.r, line->r);
        addCountInto(totals.h, line->h);
        addCountInto(totals.rbi, line->rbi);
        addCountInto(totals.bb, line->bb);
        addCountInto(totals.so, line->so);
        addCountInto(totals.dou, line->dou);
        addCountInto(totals.tri, line->tri);
        addCountInto(totals.hr, line->hr);
        addCountInto(totals.e, line->e);
        addCountInto(totals.dp, line->dp);
        addCountInto(totals.sf, line->sf);
        addCountInto(totals.sac, line->sac);
        addCountInto(totals.sb, line->sb);
        addCountInto(totals.cs, line->cs);
        addCountInto(totals.pb, line->pb);
        addCountInto(totals.hbp, line->hbp);
        // Every matching line counts as one game, whatever it holds.
        totals.g += 1;
    }
    return totals;
}

Pitcher seasonPitchingTotals(const std::vector<PitcherGamePtr>& lines, const QString& playerID) {
    Pitcher totals;
    for (const PitcherGamePtr& line : lines) {
        if (line->playerID != playerID)
            continue;
        // Both values go through their shortest text and addInnings, so 6.2 + 0.2 gives 7.1;
        // adding the floats directly would give 6.4.
        totals.ip = addInnings(shortestFloatText(line->ip), shortestFloatText(totals.ip));
        addCountInto(totals.h, line->h);
        addCountInto(totals.r, line->r);
        addCountInto(totals.bb, line->bb);
        addCountInto(totals.so, line->so);
        addCountInto(totals.er, line->er);
        addCountInto(totals.hr, line->hr);
        addCountInto(totals.wp, line->wp);
        addCountInto(totals.hbp, line->hbp);
        addCountInto(totals.e, line->e);
        addCountInto(totals.balks, line->balks);
        addCountInto(totals.w, line->w);
        addCountInto(totals.l, line->l);
        addCountInto(totals.hld, line->hld);
        addCountInto(totals.sv, line->sv);
        addCountInto(totals.bs, line->bs);
        addCountInto(totals.gs, line->gs);
        addCountInto(totals.sh, line->sh);
        addCountInto(totals.cg, line->cg);
        totals.g += 1;
        if (isQualityStart(*line))
            totals.qs += 1;
    }
    return totals;
}

HittingRates hittingRates(const Hitter& totals) {
    // Only the ratios' values are passed on, in the field order avg, slg, obp, ops.
    const HittingRatios exact = hittingRatios(totals);
    return {exact.avg.value(), exact.slg.value(), exact.obp.value(), exact.ops.value()};
}

PitchingRates pitchingRates(const Pitcher& totals) {
    const PitchingRatios exact = pitchingRatios(totals);
    return {exact.era.value(), exact.whip.value()};
}

QString threeDecimalRateText(double rate) {
    const QLocale locale;
    // For example, 0.3 becomes "0.300" and 1.2 becomes "1.200" before the leading-zero test below.
    QString text = locale.toString(rate, 'f', 3);
    // Decided on the text, not the value: 0.9996 rounds to "1.000", which keeps its first digit.
    if (text.startsWith(locale.zeroDigit()))
        text.remove(0, locale.zeroDigit().size());
    return text;
}

QString twoDecimalRateText(double rate) {
    return QLocale().toString(rate, 'f', 2);
}

QString winLossText(const Pitcher& totals) {
    // The first argument fills %1, so wins come before losses.
    return QStringLiteral("(%1-%2)").arg(totals.w).arg(totals.l);
}

QStringList hittingTotalsTexts(const Hitter& totals) {
    return {countText(totals.ab),  countText(totals.r),   countText(totals.h),   countText(totals.rbi),
            countText(totals.dou), countText(totals.tri), countText(totals.hr),  countText(totals.bb),
            countText(totals.so),  countText(totals.e),   countText(totals.hbp), countText(totals.dp),
            countText(totals.sf),  countText(totals.sac), countText(totals.sb),  countText(totals.cs),
            countText(totals.pb)};
}

QStringList pitchingTotalsTexts(const Pitcher& totals) {
    // The innings total is shown through inningsText, while every other entry is a plain number in
    // entry-field order.
    return {inningsText(totals.ip), countText(totals.h), countText(totals.bb),   countText(totals.so),
            countText(totals.er),   countText(totals.r), countText(totals.hr),   countText(totals.wp),
            countText(totals.hbp),  countText(totals.e), countText(totals.balks)};
}

// ---- pitching decision boxes ----

std::optional<DecisionBox> decisionBoxForTitle(const QString& title) {
    // Titles must match exactly, case included; any other title gives nullopt.
    static const std::pair<const char*, DecisionBox> kTitles[] = {
        {"W", DecisionBox::Win},
        {"L", DecisionBox::Loss},
        {"Hold", DecisionBox::Hold},
        {"Save", DecisionBox::Save},
        {"Blown Save", DecisionBox::BlownSave},
        {"Game Started", DecisionBox::GameStarted},
        {"Complete Game", DecisionBox::CompleteGame},
        {"Shutout", DecisionBox::Shutout},
    };
    for (const auto& [text, box] : kTitles)
        if (title == QLatin1String(text))
            return box;
    return std::nullopt;
}

std::vector<DecisionBox> boxesSwitchedOffBy(DecisionBox clicked) {
    using enum DecisionBox;
    // For example, a click on Win switches off Loss, Hold and Save but leaves Blown Save and the
    // start boxes alone. Every enumerator has its case, so the empty return after the switch is
    // reached only for a value outside the enum.
    switch (clicked) {
    case Win:
        return {Loss, Hold, Save};
    case Loss:
        return {Win, Hold, Save};
    case Hold:
        return {Save, BlownSave, Win, Loss, GameStarted, CompleteGame, Shutout};
    case Save:
        return {Hold, BlownSave, Win, Loss, GameStarted, CompleteGame, Shutout};
    case BlownSave:
        return {Hold, Save, GameStarted, CompleteGame, Shutout};
    case GameStarted:
    case CompleteGame:
    case Shutout:
        return {Save, BlownSave, Hold};
    }
    return {};
}

// ---- teams of the popups ----

bool teamPassesLeagueFilter(const Team& team, const leagues& leagueSettings) {
    // Each flag is tested only when the earlier ones are false. The league text must be exactly
    // "al", "nl" or "negro", and any other text leaves all three flags false.
    const bool isAL = team.league == QLatin1String("al");
    const bool isNL = !isAL && team.league == QLatin1String("nl");
    const bool isNegro = !isAL && !isNL && team.league == QLatin1String("negro");
    return passesThreeWayFilter(isAL, isNL, isNegro, leagueSettings.al, leagueSettings.nl,
                                leagueSettings.negro);
}

bool teamPassesDivisionFilter(const Team& team, const divisions& divisionSettings) {
    const bool isEast = team.division == QLatin1String("east");
    const bool isCentral = !isEast && team.division == QLatin1String("central");
    const bool isWest = !isEast && !isCentral && team.division == QLatin1String("west");
    return passesThreeWayFilter(isEast, isCentral, isWest, divisionSettings.east, divisionSettings.central,
                                divisionSettings.west);
}

std::vector<TeamPtr> teamsForPopups(const std::vector<TeamPtr>& teams,
                                    const std::vector<qint64>& leaguesInSeason,
                                    const std::vector<qint64>& divisionsInSeason,
                                    const leagues& leagueSettings, const divisions& divisionSettings) {
    // A single set flag in the season is enough to turn its filter on, and the league and division
    // filters are decided independently.
    const bool filterLeagues = flagSum(leaguesInSeason) >= 1;
    const bool filterDivisions = flagSum(divisionsInSeason) >= 1;
    std::vector<TeamPtr> listed;
    for (const TeamPtr& team : teams) {
        if (filterLeagues && !teamPassesLeagueFilter(*team, leagueSettings))
            continue;
        if (filterDivisions && !teamPassesDivisionFilter(*team, divisionSettings))
            continue;
        listed.push_back(team);
    }
    return listed;
}

// ---- players of the popups ----

namespace {

bool isListedForActivity(const Player& player, bool includeInactive) {
    // Any nonzero active value lists the player.
    return includeInactive || player.active != 0;
}

} // namespace

std::vector<PlayerPtr> hittersList(const std::vector<PlayerPtr>& players, bool includePitchers,
                                   bool includeInactive) {
    std::vector<PlayerPtr> hitters;
    for (const PlayerPtr& player : players) {
        if (!isListedForActivity(*player, includeInactive))
            continue;
        // A player whose pitcher flag is neither 0 nor 1 is never listed as a hitter, and
        // pitchersList skips him too.
        if (player->pitcher == 0 || (player->pitcher == 1 && includePitchers))
            hitters.push_back(player);
    }
    return hitters;
}

std::vector<PlayerPtr> pitchersList(const std::vector<PlayerPtr>& players, bool includeInactive) {
    std::vector<PlayerPtr> pitchers;
    for (const PlayerPtr& player : players)
        if (isListedForActivity(*player, includeInactive) && player->pitcher == 1)
            pitchers.push_back(player);
    return pitchers;
}

// ---- a team's scheduled games ----

std::vector<ScheduledGameChoice> buildScheduleLists(const std::vector<GamePtr>& games) {
    std::vector<ScheduledGameChoice> choices;
    // Numbers and dates are tracked apart: a repeated number drops the whole game, while a
    // repeated date only changes the date text.
    QSet<qint64> listedNumbers;
    QSet<QString> listedDates;
    for (const GamePtr& game : games) {
        if (listedNumbers.contains(game->game_number))
            continue;
        listedNumbers.insert(game->game_number);
        QString dateText = game->dateString;
        if (listedDates.contains(dateText))
            dateText += QStringLiteral("(2)");
        else
            listedDates.insert(dateText);
        choices.push_back({QString::number(game->game_number), dateText, game});
    }
    return choices;
}

std::pair<QString, QString> opponentForScheduledGame(const std::vector<GamePtr>& games,
                                                     const std::vector<TeamPtr>& teams, qint64 gameNumber,
                                                     const QString& teamID) {
    const std::pair<QString, QString> notFound{QStringLiteral("Not Found"), QString()};
    const auto game = std::find_if(games.begin(), games.end(),
                                   [gameNumber](const GamePtr& g) { return g->game_number == gameNumber; });
    if (game == games.end())
        return notFound;
    QString opponentID;
    // Home is tested first, so a team that referenceNames matches on both sides gets the visitor
    // as its opponent.
    if (referenceNames(teamID, (*game)->homeID))
        opponentID = (*game)->visitorID;
    else if (referenceNames(teamID, (*game)->visitorID))
        opponentID = (*game)->homeID;
    else
        return notFound;
    const auto opponent = std::find_if(teams.begin(), teams.end(),
                                       [&opponentID](const TeamPtr& t) { return t->ID == opponentID; });
    // An opponent ID with no team record still comes back, paired with the "Not Found" name.
    const QString name = opponent == teams.end() ? notFound.first : teamDisplayName(**opponent, kCityAndName);
    return {name, opponentID};
}
