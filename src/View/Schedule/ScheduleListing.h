#pragma once

#include "Game.h"
#include "Player.h"
#include "Team.h"

#include <QDateTime>
#include <QHash>
#include <QString>
#include <vector>

// The Schedule page's listing, free of widgets: copying a season's games, narrowing them to a range
// and a team, ordering them, blanking repeated dates, the colours and texts of the table's cells, and
// numbering the games anew in date order.

// The text a repeated date shows: six blanks.
inline const QString kBlankedDate = QStringLiteral("      ");

// ---- building and filtering ----

enum class RangeMode { None, Dates, GameNumbers };

// What narrows the listing; the page's fields as the filter reads them.
struct ListingFilter {
    bool rangeOn = false;                  // the range switch
    RangeMode rangeMode = RangeMode::None; // the chosen radio button
    QDateTime dateStart;                   // first and last day, both inclusive, by calendar day
    QDateTime dateEnd;
    qint64 gameStart = 1; // first and last game number, both inclusive
    qint64 gameEnd = 9999;
    bool onlyShowTeam = false; // the filter by team is on
    QString teamSelected;      // the team's ID
    bool listByDate = false;   // "ListFormat" 1
};

// A separate copy of each game, in order; each copy still stands for its stored game.
std::vector<GamePtr> copyGames(const std::vector<GamePtr>& games);

// The range test alone: true when the range is off or the game lies within it.
bool gameInRange(const Game& game, const ListingFilter& filter);

// Takes out the games outside the range and, with the filter by team on, those the team did not play
// in (their date texts are made anew). Afterwards, with the filter by team off, "ListFormat" 1 and
// the order allowed to change, orders by date and blanks repeated dates.
void filterListing(std::vector<GamePtr>& listing, const ListingFilter& filter, bool keepOrder);

// Stable orders: games with equal keys keep their order.
void orderByDate(std::vector<GamePtr>& listing, bool ascending = true);
void orderByGameNumber(std::vector<GamePtr>& listing, bool ascending);

// On each date only the first listed game shows its date text; the others show six blanks.
void blankRepeatedDates(std::vector<GamePtr>& listing);

// The ordering by a chosen table column: 0 by date, 1 by game number, any other keeps the order.
// Repeated dates are blanked when the listing is ordered by date.
void sortListingByColumn(std::vector<GamePtr>& listing, int column, bool ascending);

// ---- rows and cells ----

// Containment of IDs, as the page matches a game's teams: the empty ID is contained in nothing.
bool containsID(const QString& reference, const QString& id);

// The table's columns, by position.
enum ScheduleColumn {
    DateColumn = 0,
    GameColumn,
    WinnerColumn,
    WScoreColumn,
    LoserColumn,
    LScoreColumn,
    WPitcherColumn,
    LPitcherColumn,
    ScheduleColumnCount
};

// The cell identifier of each column ("DateCellID", ...); empty outside the table.
QString cellIdentifier(int column);

// 1: home and visitor columns; 2: winner and loser columns.
constexpr qint64 homeVisitorListing = 1;
constexpr qint64 winnerLoserListing = 2;

// The title of a column in a listing mode.
QString columnTitle(int column, qint64 listingMode);

// Names and counts the cells read, built once per listing rather than looked up per cell.
struct ListingNames {
    QHash<QString, QString> teamNames;        // team ID -> city, a blank and name (first team wins)
    QHash<QString, QString> pitcherLastNames; // player ID -> last name (first player wins)
    QHash<qint64, int> gameNumberCounts;      // game number -> listed games with it
};
ListingNames makeListingNames(const std::vector<TeamPtr>& teams, const std::vector<PlayerPtr>& pitchers);
void countGameNumbers(ListingNames& names, const std::vector<GamePtr>& listing);

// City, a blank and name; empty for an unset team ("Undefined"), "Not Found" for an unknown one.
QString listedTeamName(const ListingNames& names, const QString& teamID);
// A single blank for an unset pitcher, the last name when found, else "Not Found".
QString listedPitcherName(const ListingNames& names, const QString& pitcherID);

// What decides a row's colour besides the game itself.
struct RowRules {
    qint64 onlyShowButtonState = -1;
    QString teamSelected;
    qint64 seasonFilename = 0; // length of the season's schedule file name; 0: no schedule
    qint64 listingMode = homeVisitorListing;
};

// Red for the chosen team's games (filter off), for a missing result in a season without a schedule,
// and for a tie between two set teams.
bool rowIsRed(const Game& game, const RowRules& rules);

// Blue: two or more listed games have this game's number.
bool gameNumberIsRepeated(const Game& game, const ListingNames& names);

QString cellText(const Game& game, int column, qint64 listingMode, const ListingNames& names);

// ---- numbering ----

// Orders the games by date (stably) and numbers them 1, 2, 3 and so on in that order.
void numberGamesByDate(std::vector<GamePtr>& games);
