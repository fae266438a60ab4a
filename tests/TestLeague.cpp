/*
 * Builds a season for tests in memory. Each add call creates a record linked by IDs to the season,
 * team, player or game passed to it, and appends it to a public vector. The season's league and
 * division flags and its games_in_season only grow as teams and games are added. Hitting and
 * pitching lines take their placement from the game and the player's team through placeLine, and
 * pitching lines can mark the game's winning or losing pitcher. twoLeagues assembles a fixed
 * four-game season from these calls.
 */
#include "TestLeague.h"

#include "RecordRow.h"

namespace {

// The flag is only ever set to 1, never cleared. Once one team sets it, it stays set, and a value
// that matches no wanted name (such as "empty") sets nothing.
void setFlag(const QString& value, const QString& wanted, qint64& flag) {
    if (value == wanted)
        flag = 1;
}

} // namespace

// The season and its ID come first because every team, game and line copies season->ID.
TestLeague::TestLeague(const QString& seasonName) : season(std::make_shared<Season>()) {
    season->ID = newRecordID();
    season->name = seasonName;
}

TeamPtr TestLeague::addTeam(const QString& city, const QString& name, const QString& league,
                            const QString& division) {
    auto team = std::make_shared<Team>();
    team->ID = newRecordID();
    team->seasonID = season->ID;
    team->city = city;
    team->name = name;
    // "Gulls" gives "GUL". Names shorter than three letters give a shorter abbreviation, and two
    // names sharing their first three letters give the same one.
    team->abbr = name.left(3).toUpper();
    team->league = league;
    team->division = division;
    // The comparisons are exact and case-sensitive, so "AL" or "East" sets no flag.
    setFlag(league, QStringLiteral("al"), season->AL);
    setFlag(league, QStringLiteral("nl"), season->NL);
    setFlag(league, QStringLiteral("negro"), season->Negro);
    setFlag(division, QStringLiteral("east"), season->east);
    setFlag(division, QStringLiteral("central"), season->central);
    setFlag(division, QStringLiteral("west"), season->west);
    teams.push_back(team);
    return team;
}

PlayerPtr TestLeague::addPlayer(const TeamPtr& team, const QString& first, const QString& last,
                                qint64 pitcher, qint64 active) {
    auto player = std::make_shared<Player>();
    player->ID = newRecordID();
    player->firstName = first;
    player->lastName = last;
    player->pitcher = pitcher;
    player->active = active;
    player->teamID = team->ID;
    // The season comes from the team, not from this league's season, so a team made by another
    // TestLeague keeps its own season.
    player->seasonID = team->seasonID;
    players.push_back(player);
    return player;
}

GamePtr TestLeague::addGame(qint64 number, const QDate& day, const TeamPtr& home, const TeamPtr& visitor) {
    auto game = std::make_shared<Game>();
    game->seasonID = season->ID;
    game->game_number = number;
    // startOfDay gives local midnight of that day, and dateString is formatted from that moment.
    game->date = day.startOfDay();
    game->dateString = formatGameDate(game->date);
    game->homeID = home->ID;
    game->visitorID = visitor->ID;
    // Keeps the largest game number, not a count: adding only games 1 and 4 gives 4. Repeated
    // numbers are not checked.
    season->games_in_season = std::max(season->games_in_season, number);
    games.push_back(game);
    return game;
}

void TestLeague::play(const GamePtr& game, qint64 homeScore, qint64 visitorScore) {
    game->home_score = homeScore;
    game->visitor_score = visitorScore;
    // Both are set even on a tie, where they are equal: 3-3 gives winner_score 3 and loser_score
    // 3.
    game->winner_score = std::max(homeScore, visitorScore);
    game->loser_score = std::min(homeScore, visitorScore);
    if (homeScore == visitorScore) {
        // A tie leaves winner and loser as kUndefined, and the return skips the home or visitor
        // choice below.
        game->winnerID = game->loserID = kUndefined;
        return;
    }
    // For example, play(g2, 2, 4) has the home Foxes losing 2 to 4, so winnerID is the Gulls' ID
    // and loserID the Foxes'.
    const bool homeWon = homeScore > visitorScore;
    game->winnerID = homeWon ? game->homeID : game->visitorID;
    game->loserID = homeWon ? game->visitorID : game->homeID;
}

// Line must have every field assigned here. Both HitterGame and PitcherGame pass through it before
// their counts are copied.
template <typename Line>
void TestLeague::placeLine(Line& line, const GamePtr& game, const PlayerPtr& player) const {
    line.ID = newRecordID();
    line.playerID = player->ID;
    line.teamID = player->teamID;
    line.gameID = game->ID;
    line.seasonID = season->ID;
    line.game_number = game->game_number;
    line.game_date = game->date;
    // Home follows the player's team. A player whose team is on neither side counts as visiting,
    // with opponentID set to the home team.
    const bool home = game->homeID == player->teamID;
    line.home_team = home ? 1 : 0;
    line.opponentID = home ? game->visitorID : game->homeID;
}

HitterGamePtr TestLeague::addHitting(const GamePtr& game, const PlayerPtr& player, const HittingCounts& c) {
    auto line = std::make_shared<HitterGame>();
    placeLine(*line, game, player);
    line->ab = c.ab;
    line->r = c.r;
    line->h = c.h;
    line->rbi = c.rbi;
    line->dou = c.dou;
    line->tri = c.tri;
    line->hr = c.hr;
    line->bb = c.bb;
    line->so = c.so;
    line->hbp = c.hbp;
    line->e = c.e;
    line->dp = c.dp;
    line->sf = c.sf;
    line->sac = c.sac;
    line->sb = c.sb;
    line->cs = c.cs;
    line->pb = c.pb;
    hitting.push_back(line);
    return line;
}

PitcherGamePtr TestLeague::addPitching(const GamePtr& game, const PlayerPtr& player,
                                       const PitchingCounts& c) {
    auto line = std::make_shared<PitcherGame>();
    placeLine(*line, game, player);
    line->ip = c.ip;
    line->h = c.h;
    line->bb = c.bb;
    line->so = c.so;
    line->er = c.er;
    line->r = c.r;
    line->hr = c.hr;
    line->wp = c.wp;
    line->hbp = c.hbp;
    line->e = c.e;
    line->balks = c.balks;
    line->w = c.w;
    line->l = c.l;
    line->hld = c.hld;
    line->sv = c.sv;
    line->bs = c.bs;
    line->gs = c.gs;
    line->sh = c.sh;
    line->cg = c.cg;
    // Only a count of exactly 1 names the pitcher. If several lines of one game have w == 1, the
    // last one added wins; the same holds for l.
    if (c.w == 1)
        game->wPitcherID = player->ID;
    if (c.l == 1)
        game->lPitcherID = player->ID;
    pitching.push_back(line);
    return line;
}

std::vector<HitterGamePtr> TestLeague::hittingOf(const PlayerPtr& player) const {
    std::vector<HitterGamePtr> lines;
    // A scan of every line, keeping the order added. A player with no lines gets an empty vector.
    for (const HitterGamePtr& line : hitting)
        if (line->playerID == player->ID)
            lines.push_back(line);
    return lines;
}

std::vector<PitcherGamePtr> TestLeague::pitchingOf(const PlayerPtr& player) const {
    std::vector<PitcherGamePtr> lines;
    for (const PitcherGamePtr& line : pitching)
        if (line->playerID == player->ID)
            lines.push_back(line);
    return lines;
}

TestLeague TestLeague::twoLeagues() {
    TestLeague l(QStringLiteral("1927"));
    const TeamPtr gulls = l.addTeam(QStringLiteral("Harbor City"), QStringLiteral("Gulls"),
                                    QStringLiteral("al"), QStringLiteral("east"));
    const TeamPtr foxes = l.addTeam(QStringLiteral("Ridgeport"), QStringLiteral("Foxes"),
                                    QStringLiteral("al"), QStringLiteral("east"));
    const TeamPtr owls = l.addTeam(QStringLiteral("Eastport"), QStringLiteral("Owls"), QStringLiteral("nl"),
                                   QStringLiteral("west"));
    const TeamPtr bears = l.addTeam(QStringLiteral("Westfield"), QStringLiteral("Bears"),
                                    QStringLiteral("nl"), QStringLiteral("west"));
    const PlayerPtr quill = l.addPlayer(gulls, QStringLiteral("Ada"), QStringLiteral("Quill"));
    const PlayerPtr hollis = l.addPlayer(gulls, QStringLiteral("Cy"), QStringLiteral("Hollis"), 1);
    const PlayerPtr tarn = l.addPlayer(foxes, QStringLiteral("Dot"), QStringLiteral("Tarn"));
    const PlayerPtr vance = l.addPlayer(foxes, QStringLiteral("Eli"), QStringLiteral("Vance"), 1);
    const PlayerPtr pike = l.addPlayer(owls, QStringLiteral("Flo"), QStringLiteral("Pike"));
    const PlayerPtr reed = l.addPlayer(owls, QStringLiteral("Gus"), QStringLiteral("Reed"), 1);
    const PlayerPtr stone = l.addPlayer(bears, QStringLiteral("Hal"), QStringLiteral("Stone"));
    const PlayerPtr moss = l.addPlayer(bears, QStringLiteral("Ivy"), QStringLiteral("Moss"), 1);

    // Games 1 and 3 share 12 April, so the fixture has two games on one day in different leagues.
    const GamePtr g1 = l.addGame(1, QDate(1927, 4, 12), gulls, foxes);
    l.play(g1, 5, 3);
    l.addHitting(g1, quill, {.ab = 4, .h = 2, .hr = 1, .bb = 1});
    l.addHitting(g1, tarn, {.ab = 4, .h = 1, .dou = 1});
    l.addPitching(g1, hollis, {.ip = 9.0f, .h = 6, .bb = 1, .er = 3, .w = 1, .gs = 1});
    l.addPitching(g1, vance, {.ip = 8.0f, .h = 7, .bb = 2, .er = 5, .l = 1, .gs = 1});

    const GamePtr g2 = l.addGame(2, QDate(1927, 4, 13), foxes, gulls);
    // The visitors win here, so this game exercises the visitor branch of play.
    l.play(g2, 2, 4);
    l.addHitting(g2, quill, {.ab = 3, .h = 1, .bb = 1, .sf = 1});
    l.addHitting(g2, tarn, {.ab = 4, .h = 2});
    l.addPitching(g2, hollis, {.ip = 8.2f, .h = 5, .bb = 0, .er = 2, .w = 1, .gs = 1});
    l.addPitching(g2, vance, {.ip = 9.0f, .h = 6, .bb = 3, .er = 4, .l = 1, .gs = 1});

    const GamePtr g3 = l.addGame(3, QDate(1927, 4, 12), owls, bears);
    l.play(g3, 1, 0);
    l.addHitting(g3, pike, {.ab = 4, .h = 1});
    l.addHitting(g3, stone, {.ab = 3, .h = 0, .bb = 1});
    l.addPitching(g3, reed, {.ip = 9.0f, .h = 3, .bb = 2, .er = 0, .w = 1, .gs = 1});
    l.addPitching(g3, moss, {.ip = 8.0f, .h = 5, .bb = 1, .er = 1, .l = 1, .gs = 1});

    const GamePtr g4 = l.addGame(4, QDate(1927, 4, 14), bears, owls);
    l.play(g4, 7, 2);
    l.addHitting(g4, pike, {.ab = 4, .h = 1, .hr = 1});
    l.addHitting(g4, stone, {.ab = 4, .h = 3, .tri = 1});
    // Reed's 7.1 is seven and one-third innings, which with his earlier 9.0 gives the 16.1 in the
    // header.
    l.addPitching(g4, reed, {.ip = 7.1f, .h = 10, .bb = 3, .er = 7, .l = 1, .gs = 1});
    l.addPitching(g4, moss, {.ip = 9.0f, .h = 4, .bb = 2, .er = 2, .w = 1, .gs = 1});
    return l;
}
