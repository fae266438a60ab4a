/*
 * Runs the season's consistency checks and collects their findings, with a count for each check
 * box. runGameChecks builds a CheckRun over a SeasonIndex and the box states. Its run method
 * calls, in a fixed order, each group of checks whose box is on. Every group appends findings
 * through add, which also raises the count of the box it is given. Games and lines are reached
 * only through the index's records, linesOf and game, and the index is only read. At the end the
 * findings are stably sorted by game number, so one game's findings keep the order in which the
 * checks produced them.
 */
#include "GameChecks.h"

#include "CountSum.h"
#include "FindingOrder.h"
#include "GameDate.h"
#include "GameResult.h"

#include <QStringList>
#include <algorithm>

namespace {

// The statistics of the totals check in the order it treats them: what one club's hitters did must be
// what the other club's pitchers allowed.
struct TotalsStatistic {
    // The box that turns this statistic on; its count receives the statistic's findings.
    GameCheck box;
    const char* type;
    // Summed over the batting club's hitter lines and over the other club's pitcher lines; the two
    // sums must be equal.
    qint64 HitterGame::*hitting;
    qint64 PitcherGame::*pitching;
};
// checkGameTotals walks this array for each game, so one game's totals findings appear in this
// order, runs first and home runs last.
const std::array<TotalsStatistic, 6> kTotalsStatistics{{
    {GameCheck::GameRuns, "Game Runs", &HitterGame::r, &PitcherGame::r},
    {GameCheck::GameHits, "Game Hits", &HitterGame::h, &PitcherGame::h},
    {GameCheck::GameHBP, "Game HBP", &HitterGame::hbp, &PitcherGame::hbp},
    {GameCheck::GameStrikeouts, "Game Strikeouts", &HitterGame::so, &PitcherGame::so},
    {GameCheck::GameWalks, "Game Walks", &HitterGame::bb, &PitcherGame::bb},
    {GameCheck::GameHR, "Game Home Runs", &HitterGame::hr, &PitcherGame::hr},
}};

// A line breaks the rule when its `more` count exceeds its `less` count; text is what the
// finding's message shows for it.
struct HittingRule {
    qint64 HitterGame::*more;
    qint64 HitterGame::*less;
    const char* text;
};
const std::array<HittingRule, 6> kHittingRules{{
    {&HitterGame::dou, &HitterGame::h, "Dou > H"},
    {&HitterGame::tri, &HitterGame::h, "Tri > H"},
    {&HitterGame::hr, &HitterGame::h, "HR > H"},
    {&HitterGame::h, &HitterGame::ab, "H > AB"},
    {&HitterGame::so, &HitterGame::ab, "SO > AB"},
    {&HitterGame::dp, &HitterGame::ab, "DP > AB"},
}};

// Unlike isUnsetReference, the text "Not found" also counts as a missing opponent here.
bool isMissingOpponent(const QString& opponentID) {
    return opponentID == kUndefined || opponentID == QLatin1String("Not found") || opponentID.isEmpty();
}

// A line's team or opponent fits its game when it is one of the game's clubs or is not set at all.
bool fitsClubs(const QString& teamID, const std::pair<QString, QString>& clubs) {
    // An empty ID fits only when one of the clubs is empty, and knownClubs never returns such a
    // pair, so an empty team or opponent is always reported.
    return teamID == clubs.first || teamID == clubs.second || teamID == QLatin1String("Not found") ||
           teamID == kUndefined;
}

// Adds one field over the lines whose teamID equals the given one, through addCountInto; lines of
// any other team are skipped, and the result is 0 when none match.
template <class Line, class Field>
qint64 sumOfTeam(const std::vector<const Line*>& lines, const QString& teamID, Field field) {
    qint64 sum = 0;
    for (const Line* line : lines) {
        if (line->teamID == teamID)
            addCountInto(sum, line->*field);
    }
    return sum;
}

// Gathers what clubScore needs for one club: runs its pitchers allowed, runs its hitters scored,
// and whether the club had any pitcher line at all.
ClubRuns clubRuns(const GameLines& lines, const QString& teamID) {
    ClubRuns club;
    for (const PitcherGame* line : lines.pitching) {
        if (line->teamID != teamID)
            continue;
        club.allowedByPitchers += line->r;
        club.hasPitching = true;
    }
    club.scoredByHitters = sumOfTeam(lines.hitting, teamID, &HitterGame::r);
    return club;
}

// Holds references to the index and the box states, so it must not outlive them; runGameChecks
// creates one for each call to run.
class CheckRun {
public:
    CheckRun(const SeasonIndex& season, const GameCheckBoxes& on) : m_season(season), m_on(on) {}

    // The order of these calls sets the order of one game's findings, because the final sort is
    // stable. checkGameTotals is always called and looks at its six boxes itself.
    GameCheckRun run() {
        if (isOn(GameCheck::Opponent))
            checkMissingOpponents();
        if (isOn(GameCheck::Tie))
            checkTies();
        // The Pitching box drives three checks; their findings count under Pitching, except hitter
        // lines with a wrong team name, which checkTeamAndOpponentNames counts under Hitting.
        if (isOn(GameCheck::Pitching)) {
            checkPitchingDecisions();
            checkDecisionsOfOneClub();
            checkTeamAndOpponentNames();
        }
        if (isOn(GameCheck::Hitting))
            checkHittingLines();
        if (isOn(GameCheck::Game)) {
            checkHomeVisitor();
            checkWinnersRuns();
            checkLineDays();
        }
        checkGameTotals();
        sortFindingsByGameNumber(m_result.findings);
        return std::move(m_result);
    }

private:
    // Uses the enum's value as the index, which relies on GameCheck following the order of the box
    // array.
    bool isOn(GameCheck check) const { return m_on[static_cast<size_t>(check)]; }

    // Findings are only ever added here, so counts[counter] equals the number of findings added
    // for that box.
    void add(GameCheck counter, Validation finding) {
        m_result.findings.push_back(std::move(finding));
        ++m_result.counts[static_cast<size_t>(counter)];
    }

    // The name is the player, the separator, the team abbreviation and ")": with separator "(" a
    // line reads like Smith(ABC), and with " (" like Smith (ABC). The date text is formatted from
    // the line's own game date.
    template <class Line>
    Validation lineFinding(const Line& line, const QString& type, const QString& separator) const {
        Validation finding;
        finding.type = type;
        finding.name = m_season.playerName(line.playerID) + separator + m_season.teamAbbr(line.teamID) +
                       QLatin1Char(')');
        finding.ID = line.ID;
        finding.gameID = line.gameID;
        finding.game_number = line.game_number;
        finding.date = line.game_date;
        finding.dateString = formatGameDate(line.game_date);
        return finding;
    }

    // Fills only what every game finding shares; each caller sets name, ID or gameID as its check
    // needs.
    static Validation gameFinding(const Game& game, const QString& type) {
        Validation finding;
        finding.type = type;
        finding.game_number = game.game_number;
        finding.date = game.date;
        finding.dateString = game.dateString;
        return finding;
    }

    QString winnerVersusLoser(const Game& game) const {
        return m_season.teamCity(game.winnerID) + QStringLiteral(" vs ") + m_season.teamCity(game.loserID);
    }

    // Serves pitcher lines and hitter lines alike; each line with a missing opponent gives one
    // Opponent finding.
    template <class Line> void checkMissingOpponentsOf(std::span<const std::shared_ptr<Line>> lines) {
        for (const auto& line : lines) {
            if (!isMissingOpponent(line->opponentID))
                continue;
            Validation finding = lineFinding(*line, QStringLiteral("Opponent"), QStringLiteral("("));
            finding.message = QStringLiteral("Missing opponent");
            add(GameCheck::Opponent, std::move(finding));
        }
    }

    void checkMissingOpponents() {
        checkMissingOpponentsOf(m_season.records().pitching);
        checkMissingOpponentsOf(m_season.records().hitting);
    }

    void checkTies() {
        for (const GamePtr& game : m_season.records().games) {
            if (game->winner_score != game->loser_score)
                continue;
            // Both scores of a game nobody has played yet are 0: only a game with lines is a tie.
            if (game->winner_score == 0 && m_season.linesOf(game->ID).empty())
                continue;
            // A single blank as the name, as the pitching game findings also use.
            Validation finding = gameFinding(*game, QStringLiteral("Tie"));
            finding.name = QStringLiteral(" ");
            finding.gameID = game->ID;
            finding.message = m_season.teamCity(game->winnerID) + QLatin1Char(' ') +
                              QString::number(game->winner_score) + QLatin1Char(' ') +
                              m_season.teamCity(game->loserID) + QLatin1Char(' ') +
                              QString::number(game->loser_score);
            add(GameCheck::Tie, std::move(finding));
        }
    }

    // Skips games that lack either kind of line. Only pitcher lines whose game_number matches the
    // game are counted, and each tally counts lines with a positive value, not the values
    // themselves.
    void checkPitchingDecisions() {
        for (const GamePtr& game : m_season.records().games) {
            const GameLines& lines = m_season.linesOf(game->ID);
            if (lines.pitching.empty() || lines.hitting.empty())
                continue;
            qint64 wins = 0, losses = 0, starters = 0, saves = 0, completeGames = 0, shutouts = 0;
            for (const PitcherGame* line : lines.pitching) {
                if (line->game_number != game->game_number)
                    continue;
                wins += line->w > 0;
                losses += line->l > 0;
                starters += line->gs > 0;
                saves += line->sv > 0;
                completeGames += line->cg > 0;
                shutouts += line->sh > 0;
            }
            // Each broken rule gives its own finding, so one game can give up to five. Example:
            // two lines with a win, none with a loss and one starter give "Missing Win or Loss"
            // and "Must have 2 starting pitchers".
            const std::pair<bool, const char*> rules[] = {
                {wins == 0 || losses == 0, "Missing Win or Loss ("},
                {starters != 2, "Must have 2 starting pitchers ("},
                {saves >= 2, "More than 1 save ("},
                {shutouts >= 2, "More than 1 shutout ("},
                {completeGames >= 3, "More than 2 complete games ("},
            };
            for (const auto& [broken, text] : rules) {
                if (!broken)
                    continue;
                Validation finding = gameFinding(*game, QStringLiteral("Pitching"));
                finding.name = QStringLiteral(" ");
                finding.gameID = game->ID;
                finding.message = QString::fromLatin1(text) + winnerVersusLoser(*game) + QLatin1Char(')');
                add(GameCheck::Pitching, std::move(finding));
            }
        }
    }

    // The winning and the losing pitcher of one club: the game's result cannot be told.
    void checkDecisionsOfOneClub() {
        // The lambda returns the team of the first winning pitcher that has a losing pitcher of
        // the same team; an empty result means no such pair, so a shared team whose ID is empty
        // gives no finding.
        for (const GamePtr& game : m_season.records().games) {
            const std::vector<const PitcherGame*>& lines = m_season.linesOf(game->ID).pitching;
            const auto sharedClub = [&lines]() -> QString {
                for (const PitcherGame* winner : lines) {
                    if (winner->w <= 0)
                        continue;
                    for (const PitcherGame* loser : lines) {
                        if (loser->l > 0 && loser->teamID == winner->teamID)
                            return winner->teamID;
                    }
                }
                return {};
            }();
            if (sharedClub.isEmpty())
                continue;
            Validation finding = gameFinding(*game, QStringLiteral("Pitching"));
            finding.name = QStringLiteral(" ");
            finding.gameID = game->ID;
            finding.message = QStringLiteral("Win and loss to one club (") + m_season.teamCity(sharedClub) +
                              QLatin1Char(')');
            add(GameCheck::Pitching, std::move(finding));
        }
    }

    // Skips lines whose game is not in the index or names no known pair of clubs. One line can
    // give two findings, one for its team and one for its opponent.
    template <class Line>
    void checkNamesOf(std::span<const std::shared_ptr<Line>> lines, const QString& type, GameCheck counter) {
        for (const auto& line : lines) {
            const Game* game = m_season.game(line->gameID);
            const auto clubs = game ? knownClubs(*game) : std::nullopt;
            if (!clubs)
                continue;
            const std::pair<const QString&, const char*> tests[] = {
                {line->teamID, "Incorrect team name. ("},
                {line->opponentID, "Incorrect opponent name. ("},
            };
            for (const auto& [teamID, text] : tests) {
                if (fitsClubs(teamID, *clubs))
                    continue;
                Validation finding = lineFinding(*line, type, QStringLiteral(" ("));
                finding.message =
                    QString::fromLatin1(text) + m_season.teamFullName(teamID) + QLatin1Char(')');
                add(counter, std::move(finding));
            }
        }
    }

    void checkTeamAndOpponentNames() {
        checkNamesOf(m_season.records().pitching, QStringLiteral("Pitching"), GameCheck::Pitching);
        checkNamesOf(m_season.records().hitting, QStringLiteral("Hitting"), GameCheck::Hitting);
    }

    // Example: a line with H 2, HR 3, AB 1 and every other count 0 breaks "HR > H" and "H > AB",
    // and gives one finding whose message is "HR > H, H > AB".
    void checkHittingLines() {
        for (const HitterGamePtr& line : m_season.records().hitting) {
            QStringList broken;
            for (const HittingRule& rule : kHittingRules) {
                if ((*line).*rule.more > (*line).*rule.less)
                    broken.append(QString::fromLatin1(rule.text));
            }
            if (broken.isEmpty())
                continue;
            Validation finding = lineFinding(*line, QStringLiteral("Hitting"), QStringLiteral(" ("));
            finding.message = broken.join(QStringLiteral(", "));
            add(GameCheck::Hitting, std::move(finding));
        }
    }

    // A game is reported when either its home or its visitor is unset, not only when both are.
    void checkHomeVisitor() {
        for (const GamePtr& game : m_season.records().games) {
            if (!isUnsetReference(game->homeID) && !isUnsetReference(game->visitorID))
                continue;
            Validation finding = gameFinding(*game, QStringLiteral("Game"));
            finding.ID = game->ID;
            finding.message = QStringLiteral("Missing Home and/or Visitor designation");
            add(GameCheck::Game, std::move(finding));
        }
    }

    // Runs by the common scoring rule, counted only where both clubs pitched: a game recorded from one
    // side (or whose other side's pitchers are gone) cannot say which club scored more.
    void checkWinnersRuns() {
        for (const GamePtr& game : m_season.records().games) {
            // Without a named winner and loser there is no result to compare the runs against.
            if (isUnsetReference(game->winnerID) || isUnsetReference(game->loserID))
                continue;
            const GameLines& lines = m_season.linesOf(game->ID);
            const ClubRuns winner = clubRuns(lines, game->winnerID);
            const ClubRuns loser = clubRuns(lines, game->loserID);
            if (!winner.hasPitching || !loser.hasPitching)
                continue;
            // Each club's runs come from clubScore with the opposing club's figures. Equal runs
            // pass; only a winner strictly below the loser is reported.
            const qint64 winnerRuns = clubScore(winner, loser);
            const qint64 loserRuns = clubScore(loser, winner);
            if (winnerRuns >= loserRuns)
                continue;
            Validation finding = gameFinding(*game, QStringLiteral("Game"));
            finding.ID = game->ID;
            finding.message = QStringLiteral("Winner has fewer runs than loser (") +
                              m_season.teamCity(game->winnerID) + QLatin1Char(' ') +
                              QString::number(winnerRuns) + QStringLiteral(", ") +
                              m_season.teamCity(game->loserID) + QLatin1Char(' ') +
                              QString::number(loserRuns) + QLatin1Char(')');
            add(GameCheck::Game, std::move(finding));
        }
    }

    // A game is on the day of its lines; a line on another day leaves the game's date in doubt.
    void checkLineDays() {
        for (const GamePtr& game : m_season.records().games) {
            const QDate ownDay = gameDay(game->date);
            const GameLines& lines = m_season.linesOf(game->ID);
            QStringList otherDays;
            // Dates are compared by day, not by time. Each distinct date text off the game's day
            // is kept once, in the order it was first seen, so two lines on the same other day
            // give one entry.
            const auto note = [&](const QDateTime& date) {
                const QString text = formatGameDate(date);
                if (gameDay(date) != ownDay && !otherDays.contains(text))
                    otherDays.append(text);
            };
            for (const HitterGame* line : lines.hitting)
                note(line->game_date);
            for (const PitcherGame* line : lines.pitching)
                note(line->game_date);
            if (otherDays.isEmpty())
                continue;
            Validation finding = gameFinding(*game, QStringLiteral("Game"));
            finding.ID = game->ID;
            finding.message = QStringLiteral("Line on another day than the game (") +
                              otherDays.join(QStringLiteral(", ")) + QLatin1Char(')');
            add(GameCheck::Game, std::move(finding));
        }
    }

    // When none of the six totals boxes is on, the loop over the games is skipped entirely.
    void checkGameTotals() {
        const bool anyOn = std::any_of(kTotalsStatistics.begin(), kTotalsStatistics.end(),
                                       [this](const TotalsStatistic& s) { return isOn(s.box); });
        if (!anyOn)
            return;
        for (const GamePtr& game : m_season.records().games) {
            auto clubs = knownClubs(*game);
            if (!clubs)
                continue; // against an unknown club every total would differ from 0
            // The winner is named first, as the result reads.
            if (clubs->second == game->winnerID)
                std::swap(clubs->first, clubs->second);
            const GameLines& lines = m_season.linesOf(game->ID);
            for (const TotalsStatistic& statistic : kTotalsStatistics) {
                if (isOn(statistic.box))
                    compareTotals(*game, lines, *clubs, statistic);
            }
        }
    }

    // Both directions are tested: the first club's hitting against the second club's pitching,
    // then the reverse. One statistic can therefore give two findings for a game. Example: the
    // winner's hitters total 5 runs while the loser's pitchers allowed 4, which reads "CityA
    // hitting 5 ≠ CityB pitching 4".
    void compareTotals(const Game& game, const GameLines& lines, const std::pair<QString, QString>& clubs,
                       const TotalsStatistic& statistic) {
        const auto& [first, second] = clubs;
        const std::pair<const QString&, const QString&> sides[] = {{first, second}, {second, first}};
        for (const auto& [batting, pitching] : sides) {
            const qint64 hit = sumOfTeam(lines.hitting, batting, statistic.hitting);
            const qint64 allowed = sumOfTeam(lines.pitching, pitching, statistic.pitching);
            if (hit == allowed)
                continue;
            Validation finding = gameFinding(game, QString::fromLatin1(statistic.type));
            finding.ID = game.ID;
            finding.name = m_season.teamCity(first) + QStringLiteral(" vs ") + m_season.teamCity(second);
            finding.message = m_season.teamCity(batting) + QStringLiteral(" hitting ") +
                              QString::number(hit) + QStringLiteral(" \u2260 ") +
                              m_season.teamCity(pitching) + QStringLiteral(" pitching ") +
                              QString::number(allowed);
            add(statistic.box, std::move(finding));
        }
    }

    // References, not copies: the index and the box states must outlive the run.
    const SeasonIndex& m_season;
    const GameCheckBoxes& m_on;
    GameCheckRun m_result;
};

} // namespace

// The titles are looked up by the enum's value, so this list must keep GameCheck's order and hold
// kGameCheckCount entries.
QString plainCheckTitle(GameCheck check) {
    static const std::array<const char*, kGameCheckCount> titles{
        "Hitting",         "Pitching",  "Game",      "Game HBP", "Game HR", "Game Walks",
        "Game Strikeouts", "Game Hits", "Game Runs", "Opponent", "Tie"};
    return QString::fromLatin1(titles[static_cast<size_t>(check)]);
}

// Example: Tie, on, 3 gives "Tie (3)"; with the box off it gives "Tie".
QString checkTitle(GameCheck check, bool on, qint64 count) {
    const QString plain = plainCheckTitle(check);
    return on ? plain + QStringLiteral(" (") + QString::number(count) + QLatin1Char(')') : plain;
}

GameCheckRun runGameChecks(const SeasonIndex& season, const GameCheckBoxes& on) {
    return CheckRun(season, on).run();
}

bool isUnsetReference(const QString& reference) {
    return reference.isEmpty() || reference == kUndefined;
}

// Home and visitor take precedence. Mixed pairs are never formed, so a game with only its home and
// its winner set yields none.
std::optional<std::pair<QString, QString>> knownClubs(const Game& game) {
    if (!isUnsetReference(game.homeID) && !isUnsetReference(game.visitorID))
        return std::pair{game.homeID, game.visitorID};
    if (!isUnsetReference(game.winnerID) && !isUnsetReference(game.loserID))
        return std::pair{game.winnerID, game.loserID};
    return std::nullopt;
}
