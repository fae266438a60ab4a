/*
 * Works in place on the page's shared game pointers: filterListing keeps a subset, the stable
 * orderings rearrange it, and blankRepeatedDates rewrites the dateString of games whose date text
 * repeats the one before. makeListingNames and countGameNumbers build hash tables once per
 * listing, and cellText, rowIsRed and gameNumberIsRepeated read them for each cell. Because
 * blanking compares neighbouring date texts, it gives a full result only after the listing is
 * ordered by date. numberGamesByDate rewrites game numbers, so counts taken before it no longer
 * match.
 */
#include "ScheduleListing.h"

#include "GameBookkeeping.h"

#include <algorithm>
#include <array>

namespace {

// Indexed by the ScheduleColumn value, so the entries must stay in the enum's order.
const std::array<QString, ScheduleColumnCount> cellIdentifiers = {
    QStringLiteral("DateCellID"),     QStringLiteral("GameCellID"),    QStringLiteral("WinnerCellID"),
    QStringLiteral("WScoreCellID"),   QStringLiteral("LoserCellID"),   QStringLiteral("LScoreCellID"),
    QStringLiteral("wPitcherCellID"), QStringLiteral("lPitcherCellID")};

// Both are also compared against stored values: a team ID equal to either counts as missing, and a
// pitcher name of one blank marks an unset pitcher.
const QString notFound = QStringLiteral("Not Found");
const QString oneBlank = QStringLiteral(" ");

bool isColumn(int column) {
    return column >= 0 && column < ScheduleColumnCount;
}

// Dates are compared by local calendar day, so the time of day never moves a game in or out of a
// range.
QDate calendarDay(const QDateTime& date) {
    return date.toLocalTime().date();
}

bool playedIn(const Game& game, const QString& teamID) {
    return teamID == game.winnerID || teamID == game.loserID || teamID == game.homeID ||
           teamID == game.visitorID;
}

bool isMissingTeam(const QString& teamID) {
    return teamID == kUndefined || teamID == notFound || teamID == oneBlank;
}

// Only IDs containing kUndefined give a single blank; an unknown pitcher gives "Not Found" and
// does not count as unset.
bool bothPitchersUnset(const Game& game, const ListingNames& names) {
    return listedPitcherName(names, game.wPitcherID) == oneBlank &&
           listedPitcherName(names, game.lPitcherID) == oneBlank;
}

// A game whose two pitchers are both unset shows a blank rather than its stored score.
QString scoreText(const Game& game, qint64 score, const ListingNames& names) {
    return bothPitchersUnset(game, names) ? oneBlank : QString::number(score);
}

bool homeVisitor(qint64 listingMode) {
    return listingMode == homeVisitorListing;
}

// Equal scores in the columns the listing mode shows.
bool scoresTie(const Game& game, qint64 listingMode) {
    // Any other listing mode never counts as a tie.
    if (listingMode == homeVisitorListing)
        return game.home_score == game.visitor_score;
    if (listingMode == winnerLoserListing)
        return game.winner_score == game.loser_score;
    return false;
}

} // namespace

// ---- building and filtering ----

std::vector<GamePtr> copyGames(const std::vector<GamePtr>& games) {
    // Null entries are skipped, so the copy can be shorter than the input.
    std::vector<GamePtr> copies;
    copies.reserve(games.size());
    for (const GamePtr& game : games)
        if (game)
            copies.push_back(copyGame(*game));
    return copies;
}

bool gameInRange(const Game& game, const ListingFilter& filter) {
    // With the range on, a mode other than Dates or GameNumbers lets every game through.
    if (!filter.rangeOn)
        return true;
    if (filter.rangeMode == RangeMode::Dates) {
        const QDate day = calendarDay(game.date);
        return calendarDay(filter.dateStart) <= day && day <= calendarDay(filter.dateEnd);
    }
    if (filter.rangeMode == RangeMode::GameNumbers)
        return filter.gameStart <= game.game_number && game.game_number <= filter.gameEnd;
    return true;
}

// The kept pointers are still shared with the caller, so a rewritten dateString is seen by every
// holder; the listing must hold no null pointer.
void filterListing(std::vector<GamePtr>& listing, const ListingFilter& filter, bool keepOrder) {
    std::vector<GamePtr> kept;
    kept.reserve(listing.size());
    for (const GamePtr& game : listing) {
        if (!gameInRange(*game, filter))
            continue;
        if (filter.onlyShowTeam) {
            // The date text is remade before the team test, so dropped games get it too; repeated
            // dates are not blanked in this mode.
            game->dateString = formatGameDate(game->date);
            if (!playedIn(*game, filter.teamSelected))
                continue;
        }
        kept.push_back(game);
    }
    listing = std::move(kept);
    // Reordering needs all three: team filter off, list by date, and keepOrder false.
    if (!filter.onlyShowTeam && filter.listByDate && !keepOrder) {
        orderByDate(listing);
        blankRepeatedDates(listing);
    }
}

void orderByDate(std::vector<GamePtr>& listing, bool ascending) {
    std::stable_sort(listing.begin(), listing.end(), [ascending](const GamePtr& a, const GamePtr& b) {
        return ascending ? a->date < b->date : b->date < a->date;
    });
}

void orderByGameNumber(std::vector<GamePtr>& listing, bool ascending) {
    std::stable_sort(listing.begin(), listing.end(), [ascending](const GamePtr& a, const GamePtr& b) {
        return ascending ? a->game_number < b->game_number : b->game_number < a->game_number;
    });
}

// Starts from the blank text so the first game keeps its date. Each game is compared with the last
// date left showing: for A, A, B, A the second A is blanked and the last A keeps its text.
void blankRepeatedDates(std::vector<GamePtr>& listing) {
    QString lastDate = kBlankedDate;
    for (const GamePtr& game : listing) {
        if (game->dateString == lastDate)
            game->dateString = kBlankedDate;
        else
            lastDate = game->dateString;
    }
}

void sortListingByColumn(std::vector<GamePtr>& listing, int column, bool ascending) {
    // Game-number ordering leaves date texts as they are, blanked or not.
    if (column == DateColumn) {
        orderByDate(listing, ascending);
        blankRepeatedDates(listing);
    } else if (column == GameColumn) {
        orderByGameNumber(listing, ascending);
    }
}

// ---- rows and cells ----

bool containsID(const QString& reference, const QString& id) {
    // A substring test: reference "AB12" contains id "B1".
    return !id.isEmpty() && reference.contains(id);
}

QString cellIdentifier(int column) {
    return isColumn(column) ? cellIdentifiers[static_cast<size_t>(column)] : QString();
}

QString columnTitle(int column, qint64 listingMode) {
    switch (column) {
    case DateColumn:
        return QStringLiteral("Date");
    case GameColumn:
        return QStringLiteral("Game");
    case WinnerColumn:
        // Follows cellText: in home-and-visitor mode the winner columns show the visitor and the
        // loser columns the home team.
        return homeVisitor(listingMode) ? QStringLiteral("Visitor") : QStringLiteral("Winner");
    case LoserColumn:
        return homeVisitor(listingMode) ? QStringLiteral("Home") : QStringLiteral("Loser");
    case WScoreColumn:
    case LScoreColumn:
        return QStringLiteral("Score");
    case WPitcherColumn:
        return QStringLiteral("W Pitcher");
    case LPitcherColumn:
        return QStringLiteral("L Pitcher");
    default:
        return QString();
    }
}

// Null entries are skipped, as are pitchers with an empty ID; for a repeated ID the first entry is
// kept.
ListingNames makeListingNames(const std::vector<TeamPtr>& teams, const std::vector<PlayerPtr>& pitchers) {
    ListingNames names;
    names.teamNames.reserve(static_cast<qsizetype>(teams.size()));
    for (const TeamPtr& team : teams)
        if (team && !names.teamNames.contains(team->ID))
            names.teamNames.insert(team->ID, team->city + oneBlank + team->name);
    names.pitcherLastNames.reserve(static_cast<qsizetype>(pitchers.size()));
    for (const PlayerPtr& pitcher : pitchers)
        if (pitcher && !pitcher->ID.isEmpty() && !names.pitcherLastNames.contains(pitcher->ID))
            names.pitcherLastNames.insert(pitcher->ID, pitcher->lastName);
    return names;
}

void countGameNumbers(ListingNames& names, const std::vector<GamePtr>& listing) {
    // Cleared first, so a call after the listing changes counts only the games listed now.
    names.gameNumberCounts.clear();
    for (const GamePtr& game : listing)
        ++names.gameNumberCounts[game->game_number];
}

QString listedTeamName(const ListingNames& names, const QString& teamID) {
    // A game not played yet has no winner or loser; it shows none rather than a failed lookup.
    if (teamID == kUndefined)
        return QString();
    return names.teamNames.value(teamID, notFound);
}

QString listedPitcherName(const ListingNames& names, const QString& pitcherID) {
    // Any ID containing kUndefined counts as unset, not only an equal one.
    if (pitcherID.contains(kUndefined))
        return oneBlank;
    return names.pitcherLastNames.value(pitcherID, notFound);
}

bool rowIsRed(const Game& game, const RowRules& rules) {
    // Any one of three reasons makes a row red. The team mark needs onlyShowButtonState 0; a
    // missing result needs seasonFilename 0 and counts an unset winner or loser, and an empty
    // pitcher ID.
    const bool teamMark =
        rules.onlyShowButtonState == 0 &&
        (containsID(game.winnerID, rules.teamSelected) || containsID(game.loserID, rules.teamSelected) ||
         containsID(game.homeID, rules.teamSelected) || containsID(game.visitorID, rules.teamSelected));
    const bool missingResult =
        rules.seasonFilename == 0 && (isMissingTeam(game.winnerID) || isMissingTeam(game.loserID) ||
                                      game.wPitcherID.isEmpty() || game.lPitcherID.isEmpty());
    // A tie needs both teams set: in mode 1, home 3 and visitor 3 is red; in mode 2 the winner and
    // loser scores are compared.
    const bool teamsSet = game.winnerID != kUndefined && game.loserID != kUndefined;
    const bool tie = teamsSet && scoresTie(game, rules.listingMode);
    return teamMark || missingResult || tie;
}

bool gameNumberIsRepeated(const Game& game, const ListingNames& names) {
    // A number absent from the counts gives 0, so that game is not blue.
    return names.gameNumberCounts.value(game.game_number) >= 2;
}

QString cellText(const Game& game, int column, qint64 listingMode, const ListingNames& names) {
    // In mode 1 the winner columns read the visitor's ID and score and the loser columns the home
    // team's.
    const bool hv = homeVisitor(listingMode);
    switch (column) {
    case DateColumn:
        return game.dateString;
    case GameColumn:
        return QString::number(game.game_number);
    case WinnerColumn:
        return listedTeamName(names, hv ? game.visitorID : game.winnerID);
    case WScoreColumn:
        return scoreText(game, hv ? game.visitor_score : game.winner_score, names);
    case LoserColumn:
        return listedTeamName(names, hv ? game.homeID : game.loserID);
    case LScoreColumn:
        return scoreText(game, hv ? game.home_score : game.loser_score, names);
    case WPitcherColumn:
        return listedPitcherName(names, game.wPitcherID);
    case LPitcherColumn:
        return listedPitcherName(names, game.lPitcherID);
    default:
        return QString();
    }
}

// ---- numbering ----

void numberGamesByDate(std::vector<GamePtr>& games) {
    // Games on the same date keep their earlier relative order, so numbering ties depends on the
    // order passed in.
    orderByDate(games);
    qint64 number = 0;
    for (const GamePtr& game : games)
        game->game_number = ++number;
}
