#pragma once

#include "Game.h"
#include "Hitter.h"
#include "HitterGame.h"
#include "Pitcher.h"
#include "PitcherGame.h"
#include "Player.h"
#include "StatRates.h"
#include "Team.h"

#include <QString>
#include <QStringList>
#include <algorithm>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

// The Entry page's computations, free of widgets: the check of the typed fields and their values, a
// player's season totals and their texts, the rules of the pitching decision boxes, the team filters of
// the preferences, the player lists and the list of a team's scheduled games.

// ---- popup choices ----

// The entry of a popup's list that item index stands for (item 0 is the placeholder, item k + 1 entry
// k); null for the placeholder and for an index past the list.
template <typename Record>
std::shared_ptr<Record> entryForItem(const std::vector<std::shared_ptr<Record>>& list, qint64 index) {
    if (index < 1 || index > static_cast<qint64>(list.size()))
        return nullptr;
    return list[static_cast<size_t>(index - 1)];
}

// ---- typed fields ----

// Per game, no count of a line comes near this; anything larger is a typing slip, and keeping counts
// this small means no season sum can overflow.
inline constexpr qint64 kLargestEntryCount = 9999;

enum class FieldVerdict {
    Acceptable,
    Unacceptable,          // empty, a character other than the digits (and the innings point), too large
    InningsThirdsTooLarge, // "6.3": the caller warns "Use .1 for 1/3 and .2 for 2/3" first, then rejects
};

// One entry field's text. Counts are digits only, 0 to kLargestEntryCount. The innings field of a
// pitching line (tag 1) is a whole number, optionally followed by ".0", ".1" or ".2" (".2" alone is two
// thirds); a single point followed by a number above 2 ("6.3", "6.10") is InningsThirdsTooLarge;
// anything else ("6.02", "6.1.2", "6.") is Unacceptable.
FieldVerdict checkEntryField(const QString& text, int tag, bool pitchingLine);

struct FieldProblem {
    int tag = 0; // the field's tag, 1 to 17
    FieldVerdict verdict = FieldVerdict::Unacceptable;
};

// The first field, in tag order, that is not acceptable. texts[0] is the field tagged 1; only the first
// 17 (hitting) or 11 (pitching) texts are examined.
std::optional<FieldProblem> firstUnacceptableField(const QStringList& texts, bool pitchingLine);

// The value of an acceptable count text ("12" -> 12).
qint64 entryCount(const QString& text);
// The value of an acceptable innings text in innings notation ("6.2" -> 6.2f, "6" -> 6.0f).
float entryInnings(const QString& text);

// A line filled from the texts of the entry fields, in tag order (17 for hitting: ab, r, h, rbi, dou,
// tri, hr, bb, so, e, hbp, dp, sf, sac, sb, cs, pb; 11 for pitching: ip, h, bb, so, er, r, hr, wp, hbp,
// e, balks). Only the counts are set; the caller fills the keys. The texts must be acceptable.
void fillHittingCounts(HitterGame& line, const QStringList& texts);
void fillPitchingCounts(PitcherGame& line, const QStringList& texts);

// The game number typed without a schedule: digits only, 1 to 99999; empty when the text is not one.
std::optional<qint64> typedGameNumber(const QString& text);

// What a line still needs before it can be recorded, as the message line shows it; empty when nothing.
// Needs a chosen team, a chosen opponent other than the team, and a game number from 1 to 99999.
QString missingBeforeRecording(const QString& teamID, const QString& opponentID, qint64 gameNumber);

// ---- the game a typed number joins ----

// Without a schedule a typed number joins the first game with that number. Why a line of the team
// against the opponent may not join it ("Game 570 is between Detroit Tigers and Minnesota Twins: choose
// another game number or opponent"), judged on the game's known clubs (GamePairing.h); empty when no
// game has the number or the line fits it.
QString typedGameRefusal(const std::vector<GamePtr>& games, const std::vector<TeamPtr>& teams,
                         qint64 gameNumber, const QString& teamID, const QString& opponentID);

// ---- a second line in one game ----

// Whether the player already has one of these lines in the season's game of this number.
template <typename Line>
bool hasLineInGame(const std::vector<std::shared_ptr<Line>>& lines, const QString& playerID,
                   const QString& seasonID, qint64 gameNumber) {
    return std::any_of(lines.begin(), lines.end(), [&](const std::shared_ptr<Line>& line) {
        return line->playerID == playerID && line->seasonID == seasonID && line->game_number == gameNumber;
    });
}

enum class PitchingDecision { Win, Loss };

// The ID of a pitcher other than playerID whose line for the team in the season's game of this number
// already carries the decision; empty when there is none.
QString otherPitcherWithDecision(const std::vector<PitcherGamePtr>& lines, const QString& teamID,
                                 const QString& seasonID, qint64 gameNumber, PitchingDecision decision,
                                 const QString& playerID);

// ---- season totals ----

// Sums of the player's lines among the given ones, one game per line. Innings add in thirds notation
// (6.2 + 0.2 = 7.1); qs counts lines of 6.0 innings or more, 3 earned runs or fewer and a game started.
Hitter seasonHittingTotals(const std::vector<HitterGamePtr>& lines, const QString& playerID);
Pitcher seasonPitchingTotals(const std::vector<PitcherGamePtr>& lines, const QString& playerID);

struct HittingRates {
    double avg = 0, slg = 0, obp = 0, ops = 0;
};
struct PitchingRates {
    double era = 0, whip = 0;
};
// The shared rates (StatRates) as values: AVG and SLG need at-bats; OBP is computed whenever its
// denominator (AB + BB + SF + HBP) is above 0, so a hitter with only walks has OBP 1.000; OPS = SLG + OBP.
// ERA and WHIP need an out recorded, and are 0 here without one.
HittingRates hittingRates(const Hitter& totals);
PitchingRates pitchingRates(const Pitcher& totals);

// Three decimals in the user's locale, the leading zero dropped only when the text starts with "0"
// (".300", "1.200"; 0.9996 gives "1.000").
QString threeDecimalRateText(double rate);
// Two decimals in the user's locale, the leading zero kept ("0.50", "3.86").
QString twoDecimalRateText(double rate);
// "(3-2)" for 3 wins and 2 losses.
QString winLossText(const Pitcher& totals);

// The texts of the totals fields in entry-field order: 17 for a hitter; 11 for a pitcher, the first the
// innings with thirds signs ("6⅔").
QStringList hittingTotalsTexts(const Hitter& totals);
QStringList pitchingTotalsTexts(const Pitcher& totals);

// ---- pitching decision boxes ----

enum class DecisionBox { Win, Loss, Hold, Save, BlownSave, GameStarted, CompleteGame, Shutout };

// The box of a title: "W", "L", "Hold", "Save", "Blown Save", "Game Started", "Complete Game", "Shutout".
std::optional<DecisionBox> decisionBoxForTitle(const QString& title);
// The boxes a click on this box switches off, whatever state the click left it in.
std::vector<DecisionBox> boxesSwitchedOffBy(DecisionBox clicked);

// ---- teams of the popups ----

struct leagues {
    bool al = false;
    bool nl = false;
    bool negro = false;
};
struct divisions {
    bool west = false;
    bool central = false;
    bool east = false;
};

bool teamPassesLeagueFilter(const Team& team, const leagues& leagueSettings);
bool teamPassesDivisionFilter(const Team& team, const divisions& divisionSettings);

// The teams the team and opponent popups list, in the given order. leaguesInSeason holds the season's
// AL, NL and Negro flags and divisionsInSeason its west, central and east flags; a season without any
// league (division) flag lists every team whatever the preferences say.
std::vector<TeamPtr> teamsForPopups(const std::vector<TeamPtr>& teams,
                                    const std::vector<qint64>& leaguesInSeason,
                                    const std::vector<qint64>& divisionsInSeason,
                                    const leagues& leagueSettings, const divisions& divisionSettings);

// ---- players of the popups ----

// Hitters: players with pitcher 0, and pitchers (pitcher 1) when includePitchers; pitchers: players with
// pitcher 1. Inactive players (active 0) only with includeInactive. The given order is kept.
std::vector<PlayerPtr> hittersList(const std::vector<PlayerPtr>& players, bool includePitchers,
                                   bool includeInactive);
std::vector<PlayerPtr> pitchersList(const std::vector<PlayerPtr>& players, bool includeInactive);

// ---- a team's scheduled games ----

// One item of the game-number and game-date popups (after their placeholders): the first game with each
// number, its number text and its date text, a later game on the same date marked "(2)". The game
// record itself is kept, so a choice never goes through the texts.
struct ScheduledGameChoice {
    QString numberText;
    QString dateText;
    GamePtr game;
};
std::vector<ScheduledGameChoice> buildScheduleLists(const std::vector<GamePtr>& games);

// The opponent of the team in the first game with this number: its city and name (or "Not Found") and
// its ID; ("Not Found", "") when no game has the number or the team plays on neither side.
std::pair<QString, QString> opponentForScheduledGame(const std::vector<GamePtr>& games,
                                                     const std::vector<TeamPtr>& teams, qint64 gameNumber,
                                                     const QString& teamID);
