#pragma once

#include "Game.h"
#include "Player.h"
#include "Team.h"

#include <QHash>
#include <QString>
#include <vector>

// The Box Score page's games list, free of widgets: which of the season's games are listed and in
// what order, the texts and colour of each cell, and the ordering by a clicked column.
namespace BoxScoreEngine {

// The table's columns, by position; each column's identifier is also its cell's.
enum class GameColumn { Date = 0, Game, Winner, WScore, Loser, LScore, WPitcher, LPitcher };
inline constexpr int kGameColumnCount = 8;

// 1: the visiting and the home team in columns 2 to 5; 2: the winner and the loser.
inline constexpr qint64 kVisitorHomeListing = 1;
inline constexpr qint64 kWinnerLoserListing = 2;

// "DateCellID", "GameCellID", "WinnerCellID", "WScoreCellID", "LoserCellID", "LScoreCellID",
// "wPitcherCellID", "lPitcherCellID"; empty outside the table.
QString gameCellIdentifier(int column);
// Header titles: columns 2 and 4 read "Visitor" and "Home" or "Winner" and "Loser" by the listing.
QString gameColumnTitle(int column, qint64 listing);

// The text a repeated date shows.
inline const QString kBlankedDate = QStringLiteral("      ");

// Names the cells show, made once per season: teams as city, a blank and name; pitchers as last name,
// ", " and first name. The first record of each ID wins.
struct GameNames {
    QHash<QString, QString> teams;
    QHash<QString, QString> pitchers;
};
GameNames makeGameNames(const std::vector<TeamPtr>& teams, const std::vector<PlayerPtr>& players);
// "Not Found" for a team that is not loaded, "Not found" for a player.
QString gameTeamName(const GameNames& names, const QString& teamID);
QString gamePitcherName(const GameNames& names, const QString& playerID);

// What decides which games are listed and how.
struct GamesFilter {
    bool onlyShow = false;   // the only-show check box is on
    QString teamSelected;    // the team chosen in the team popup
    bool listByDate = false; // "ListFormat" 1
};

// The listed games and whether they stand in date order, in which a date is shown only on the first
// game of its day.
struct GamesListing {
    std::vector<GamePtr> games;
    bool byDate = false;
};

// With only-show on, the games the chosen team won or lost, in season order; otherwise every game, in
// date order (stable, so by game number within a day) with "ListFormat" 1.
GamesListing listGames(const std::vector<GamePtr>& season, const GamesFilter& filter);

// The first click on a header orders ascending for the date and descending for the other sortable
// columns; a further click on the same header reverses it. The pitcher columns do not sort.
bool isSortableGameColumn(int column);
bool firstClickAscending(int column);

// Orders the listing by the clicked column (stably): date, game number, then the team names and scores
// the column shows in the listing mode. The date column puts the listing in date order.
void sortGames(GamesListing& listing, int column, bool ascending, qint64 listingMode, const GameNames& names);

// The text of a cell. A date equal to the date of the row above is blanked while the listing is in
// date order; the game's own date text is never changed.
QString gameCellText(const GamesListing& listing, int row, int column, qint64 listingMode,
                     const GameNames& names);

// Red marks a game whose record is incomplete or a tie, and the chosen team's games while the list is
// not narrowed to them.
bool gameRowIsRed(const Game& game, bool onlyShow, const QString& teamSelected, qint64 listingMode);

// The row of the game with this ID in the listing; -1 when it is not listed.
int rowOfGame(const GamesListing& listing, const QString& gameID);

} // namespace BoxScoreEngine
