#pragma once

#include "Game.h"
#include "HitterGame.h"
#include "PitcherGame.h"
#include "Player.h"
#include "Season.h"
#include "Team.h"

#include <QDate>
#include <vector>

// A season built in a few calls for engine and page tests: leagues and divisions, teams, players, a
// schedule, and hitting and pitching lines whose totals are known. The records live in memory only
// (engine tests hand them straight to an engine); storeTestLeague() (StoredTestLeague.h) writes them
// through the data-access class for page tests.
//
//   TestLeague league("1927");
//   const TeamPtr gulls = league.addTeam("Harbor City", "Gulls", "al", "east");
//   const PlayerPtr quill = league.addPlayer(gulls, "Ada", "Quill");
//   const GamePtr opener = league.addGame(1, QDate(1927, 4, 12), gulls, foxes);
//   league.play(opener, 5, 3);
//   league.addHitting(opener, quill, {.ab = 4, .h = 2, .hr = 1});

// The counts of a hitting line; every count not named is 0.
struct HittingCounts {
    qint64 ab = 0, r = 0, h = 0, rbi = 0, dou = 0, tri = 0, hr = 0, bb = 0, so = 0, hbp = 0, e = 0, dp = 0,
           sf = 0, sac = 0, sb = 0, cs = 0, pb = 0;
};

// The counts of a pitching line (ip in innings notation: 6.2 is six and two-thirds); every count not named
// is 0. w = 1 (l = 1) makes the pitcher the game's winning (losing) pitcher.
struct PitchingCounts {
    float ip = 0;
    qint64 h = 0, bb = 0, so = 0, er = 0, r = 0, hr = 0, wp = 0, hbp = 0, e = 0, balks = 0, w = 0, l = 0,
           hld = 0, sv = 0, bs = 0, gs = 0, sh = 0, cg = 0;
};

class TestLeague {
public:
    // A season of this name without leagues or divisions; the flags follow the teams added.
    explicit TestLeague(const QString& seasonName = QStringLiteral("1927"));

    // A team of the season: league "al", "nl" or "negro", division "east", "central" or "west" (or
    // "empty"). The season's flag of each league and division used is set. Abbreviation: the first three
    // letters of the name in capitals.
    TeamPtr addTeam(const QString& city, const QString& name, const QString& league = QStringLiteral("al"),
                    const QString& division = QStringLiteral("east"));
    // A player of the team and its season; pitcher 1 for a pitcher.
    PlayerPtr addPlayer(const TeamPtr& team, const QString& first, const QString& last, qint64 pitcher = 0,
                        qint64 active = 1);
    // A scheduled game on the day (local midnight), not yet played.
    GamePtr addGame(qint64 number, const QDate& day, const TeamPtr& home, const TeamPtr& visitor);
    // The final score: winner and loser by the score (a tie leaves both unset).
    void play(const GamePtr& game, qint64 homeScore, qint64 visitorScore);
    // A line of the player in the game: its team, the opponent, home or visitor, number and date come
    // from the game and the player's team.
    HitterGamePtr addHitting(const GamePtr& game, const PlayerPtr& player, const HittingCounts& counts);
    PitcherGamePtr addPitching(const GamePtr& game, const PlayerPtr& player, const PitchingCounts& counts);

    // The lines of one player, in the order added.
    std::vector<HitterGamePtr> hittingOf(const PlayerPtr& player) const;
    std::vector<PitcherGamePtr> pitchingOf(const PlayerPtr& player) const;

    // Two leagues of two teams each, a hitter and a pitcher per team, four games with results and lines:
    //
    //   game  date        home (score)       visitor (score)   W / L pitcher
    //   1     1927-04-12  Gulls 5            Foxes 3           Hollis / Vance
    //   2     1927-04-13  Foxes 2            Gulls 4           Hollis / Vance
    //   3     1927-04-12  Owls 1             Bears 0           Reed / Moss
    //   4     1927-04-14  Bears 7            Owls 2            Moss / Reed
    //
    // Gulls and Foxes are AL East, Owls and Bears NL West. Season totals:
    //   Quill (Gulls)  7 AB, 3 H, 1 HR, 2 BB, 1 SF     AVG .429  SLG .857  OBP .500
    //   Tarn (Foxes)   8 AB, 3 H, 1 2B                  AVG .375  SLG .500  OBP .375
    //   Pike (Owls)    8 AB, 2 H, 1 HR                  AVG .250  SLG .625  OBP .250
    //   Stone (Bears)  7 AB, 3 H, 1 3B, 1 BB            AVG .429  SLG .714  OBP .500
    //   Hollis         17.2 IP (53 outs), 11 H, 1 BB, 5 ER, 2-0   ERA 2.55  WHIP 0.68
    //   Vance          17.0 IP (51 outs), 13 H, 5 BB, 9 ER, 0-2   ERA 4.76  WHIP 1.06
    //   Reed           16.1 IP (49 outs), 13 H, 5 BB, 7 ER, 1-1   ERA 3.86  WHIP 1.10
    //   Moss           17.0 IP (51 outs), 9 H, 3 BB, 3 ER, 1-1    ERA 1.59  WHIP 0.71
    static TestLeague twoLeagues();

    SeasonPtr season;
    std::vector<TeamPtr> teams;
    std::vector<PlayerPtr> players;
    std::vector<GamePtr> games;
    std::vector<HitterGamePtr> hitting;
    std::vector<PitcherGamePtr> pitching;

private:
    template <typename Line> void placeLine(Line& line, const GamePtr& game, const PlayerPtr& player) const;
};
