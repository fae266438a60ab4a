/*
 * Lists the season's games for the Box Score page and answers each table cell. listGames keeps the
 * chosen team's games or all of them, and may put them in date order; sortGames reorders the
 * listing by a clicked column; gameCellText and gameRowIsRed read one row at a time. The listing's
 * byDate flag is the state they share: only a date sort sets it, any other sort clears it, and the
 * cell text blanks repeated dates only while it is set. Team and pitcher names come from a
 * GameNames built once by makeGameNames, and the listing mode decides whether columns 2 to 5 show
 * visitor and home or winner and loser.
 */
#include "BoxScoreGamesListing.h"

#include "BoxScoreEngine.h"
#include "TextOrder.h"

#include <algorithm>
#include <array>
#include <functional>

namespace BoxScoreEngine {

namespace {

// Indexed by column position, so the order must match the GameColumn enum: Date, Game, Winner,
// WScore, Loser, LScore, WPitcher, LPitcher.
const std::array<QString, kGameColumnCount> kCellIdentifiers = {
    QStringLiteral("DateCellID"),     QStringLiteral("GameCellID"),    QStringLiteral("WinnerCellID"),
    QStringLiteral("WScoreCellID"),   QStringLiteral("LoserCellID"),   QStringLiteral("LScoreCellID"),
    QStringLiteral("wPitcherCellID"), QStringLiteral("lPitcherCellID")};

bool isGameColumn(int column) {
    return column >= 0 && column < kGameColumnCount;
}

// No range check here; each caller checks the column first with isGameColumn or
// isSortableGameColumn.
GameColumn columnOf(int column) {
    return static_cast<GameColumn>(column);
}

bool visitorHome(qint64 listingMode) {
    return listingMode == kVisitorHomeListing;
}

// The team and score a column shows in the listing mode: columns 2 and 3 the visitor or the winner,
// 4 and 5 the home team or the loser.
const QString& shownTeam(const Game& game, GameColumn column, qint64 listingMode) {
    const bool first = column == GameColumn::Winner || column == GameColumn::WScore;
    if (visitorHome(listingMode))
        return first ? game.visitorID : game.homeID;
    return first ? game.winnerID : game.loserID;
}

qint64 shownScore(const Game& game, GameColumn column, qint64 listingMode) {
    const bool first = column == GameColumn::Winner || column == GameColumn::WScore;
    if (visitorHome(listingMode))
        return first ? game.visitor_score : game.home_score;
    return first ? game.winner_score : game.loser_score;
}

bool isMissingTeam(const QString& teamID) {
    // A team counts as missing when it has no ID, the kUndefined text, or the "Not found" text.
    return teamID.isEmpty() || teamID == kUndefined || teamID == QLatin1String("Not found");
}

bool isMissingPitcher(const QString& playerID) {
    // A pitcher ID counts as missing when it is empty or contains kUndefined anywhere in it, not
    // only when it equals it.
    return playerID.isEmpty() || playerID.contains(kUndefined);
}

// Descending order swaps the arguments instead of negating less. Equal keys then still compare
// false both ways, so std::stable_sort keeps their earlier order in both directions.
template <typename Key>
void stableSortBy(std::vector<GamePtr>& games, bool ascending, const std::function<Key(const Game&)>& key,
                  const std::function<bool(const Key&, const Key&)>& less) {
    std::stable_sort(games.begin(), games.end(), [&](const GamePtr& a, const GamePtr& b) {
        return ascending ? less(key(*a), key(*b)) : less(key(*b), key(*a));
    });
}

} // namespace

QString gameCellIdentifier(int column) {
    return isGameColumn(column) ? kCellIdentifiers[size_t(column)] : QString();
}

QString gameColumnTitle(int column, qint64 listing) {
    if (!isGameColumn(column))
        return QString();
    switch (columnOf(column)) {
    case GameColumn::Date:
        return QStringLiteral("Date");
    case GameColumn::Game:
        return QStringLiteral("Game");
    case GameColumn::Winner:
        return visitorHome(listing) ? QStringLiteral("Visitor") : QStringLiteral("Winner");
    case GameColumn::Loser:
        return visitorHome(listing) ? QStringLiteral("Home") : QStringLiteral("Loser");
    case GameColumn::WScore:
    case GameColumn::LScore:
        return QStringLiteral("Score");
    case GameColumn::WPitcher:
        return QStringLiteral("W Pitcher");
    case GameColumn::LPitcher:
        return QStringLiteral("L Pitcher");
    }
    return QString();
}

// The contains checks make the first record of each ID win over later duplicates, and null
// pointers are skipped.
GameNames makeGameNames(const std::vector<TeamPtr>& teams, const std::vector<PlayerPtr>& players) {
    GameNames names;
    for (const TeamPtr& team : teams)
        if (team && !names.teams.contains(team->ID))
            names.teams.insert(team->ID, team->city + QStringLiteral(" ") + team->name);
    for (const PlayerPtr& player : players)
        if (player && !names.pitchers.contains(player->ID))
            names.pitchers.insert(player->ID, player->lastName + QStringLiteral(", ") + player->firstName);
    return names;
}

QString gameTeamName(const GameNames& names, const QString& teamID) {
    return names.teams.value(teamID, kNotFound);
}

QString gamePitcherName(const GameNames& names, const QString& playerID) {
    return names.pitchers.value(playerID, kPlayerNotFound);
}

GamesListing listGames(const std::vector<GamePtr>& season, const GamesFilter& filter) {
    GamesListing listing;
    for (const GamePtr& game : season) {
        if (!game)
            continue;
        // With only-show on, a game is kept when the chosen team's ID is contained in the winner
        // or the loser ID. The listing keeps season order in this case, because the date sort
        // below is skipped.
        if (filter.onlyShow && !containsID(game->winnerID, filter.teamSelected) &&
            !containsID(game->loserID, filter.teamSelected))
            continue;
        listing.games.push_back(game);
    }
    // A date sort never reads names, so an empty GameNames and either listing mode give the same
    // order. This call is also what sets byDate.
    if (!filter.onlyShow && filter.listByDate)
        sortGames(listing, int(GameColumn::Date), true, kVisitorHomeListing, GameNames());
    return listing;
}

bool isSortableGameColumn(int column) {
    return column >= int(GameColumn::Date) && column <= int(GameColumn::LScore);
}

bool firstClickAscending(int column) {
    return column == int(GameColumn::Date);
}

void sortGames(GamesListing& listing, int column, bool ascending, qint64 listingMode,
               const GameNames& names) {
    if (!isSortableGameColumn(column))
        return;
    auto& games = listing.games;
    const GameColumn which = columnOf(column);
    // Wrapped in std::function so that it matches the comparator type that stableSortBy<qint64>
    // expects.
    const std::function<bool(const qint64&, const qint64&)> numberLess = std::less<qint64>();
    switch (which) {
    case GameColumn::Date:
        stableSortBy<QDateTime>(
            games, ascending, [](const Game& g) { return g.date; },
            [](const QDateTime& a, const QDateTime& b) { return a < b; });
        // Returns before the line below, so only a date sort leaves the listing in date order.
        listing.byDate = true;
        return;
    case GameColumn::Game:
        stableSortBy<qint64>(
            games, ascending, [](const Game& g) { return g.game_number; }, numberLess);
        break;
    case GameColumn::WScore:
    case GameColumn::LScore:
        stableSortBy<qint64>(
            games, ascending, [&](const Game& g) { return shownScore(g, which, listingMode); }, numberLess);
        break;
    // Only the Winner and Loser columns reach this case. They sort by the names shown, so a team
    // missing from names sorts under "Not Found".
    default:
        stableSortBy<QString>(
            games, ascending,
            [&](const Game& g) { return gameTeamName(names, shownTeam(g, which, listingMode)); },
            [](const QString& a, const QString& b) { return plainTextLess(a, b); });
        break;
    }
    // After any other column's order, a date is shown on every row again.
    listing.byDate = false;
}

QString gameCellText(const GamesListing& listing, int row, int column, qint64 listingMode,
                     const GameNames& names) {
    if (row < 0 || row >= int(listing.games.size()) || !isGameColumn(column))
        return QString();
    const Game& game = *listing.games[size_t(row)];
    const GameColumn which = columnOf(column);
    switch (which) {
    case GameColumn::Date:
        // For example, with two games on the same day in rows 3 and 4, row 4's date cell shows
        // kBlankedDate while row 3 shows the date.
        if (listing.byDate && row > 0 && listing.games[size_t(row) - 1]->dateString == game.dateString)
            return kBlankedDate;
        return game.dateString;
    case GameColumn::Game:
        return QString::number(game.game_number);
    case GameColumn::Winner:
    case GameColumn::Loser:
        return gameTeamName(names, shownTeam(game, which, listingMode));
    case GameColumn::WScore:
    case GameColumn::LScore:
        return QString::number(shownScore(game, which, listingMode));
    case GameColumn::WPitcher:
        return gamePitcherName(names, game.wPitcherID);
    case GameColumn::LPitcher:
        return gamePitcherName(names, game.lPitcherID);
    }
    return QString();
}

bool gameRowIsRed(const Game& game, bool onlyShow, const QString& teamSelected, qint64 listingMode) {
    // The chosen team is compared by exact equality here, while listGames matches by containment.
    // It turns a row red only while the list is not narrowed and a team is chosen.
    const bool chosenTeam = !onlyShow && !teamSelected.isEmpty() &&
                            (game.winnerID == teamSelected || game.loserID == teamSelected);
    const bool noResult = isMissingTeam(game.winnerID) || isMissingTeam(game.loserID);
    const bool noPitcher = isMissingPitcher(game.wPitcherID) || isMissingPitcher(game.lPitcherID);
    // A tie is judged on the score pair the listing mode shows.
    const bool tie = visitorHome(listingMode) ? game.home_score == game.visitor_score
                                              : game.winner_score == game.loser_score;
    return chosenTeam || noResult || noPitcher || tie;
}

// Linear scan that returns the first row whose game ID matches exactly.
int rowOfGame(const GamesListing& listing, const QString& gameID) {
    for (size_t row = 0; row < listing.games.size(); ++row)
        if (listing.games[row]->ID == gameID)
            return int(row);
    return -1;
}

} // namespace BoxScoreEngine
