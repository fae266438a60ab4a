#pragma once

#include "Team.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <vector>

// One line of the team-abbreviation list: code, league, city, name (every nickname the code has had)
// and the years the code was in use.
struct Abbreviation {
    QString abbr;
    QString league;
    QString city;
    QString name;
    qint64 startYear = 0;
    qint64 endYear = 0;
};

// One usable line of a schedule file, numbered in file order from 1.
struct ScheduleGame {
    qint64 game_number = 0;
    QDateTime date; // the instant that stores the line's "yyyyMMdd" day
    QString visitorCode;
    QString homeCode;
};

// What a schedule file holds: its usable games, and how many lines that had something on them were
// skipped as unusable (blank lines, and the empty pieces between CR and LF, are not counted).
struct ScheduleFile {
    std::vector<ScheduleGame> games;
    qint64 skippedLines = 0;
};

// How a team code of the schedule resolved against the list and the season's teams.
struct TeamCodeMatch {
    QString teamID;      // the team's ID, "Not found", or code + " does not match"
    bool listed = false; // the code is in the abbreviation list
    bool found = false;  // a team of the season was found for it
};

// Splits at every newline character of the platform set (U+000A to U+000D, U+0085, U+2028, U+2029);
// a CR LF pair leaves an empty line between them.
QStringList splitAtNewlines(const QString& text);

// The records of the abbreviation list's valid lines, in file order.
std::vector<Abbreviation> parseAbbreviations(const QString& text);

// The usable games of a schedule file, in file order; short, malformed and undated lines are skipped.
ScheduleFile readSchedule(const QString& text);

// The first list entry with exactly this code, then the first team (in list order) whose non-empty
// name is contained in that entry's name.
TeamCodeMatch matchTeamCode(const QString& code, const std::vector<Abbreviation>& abbreviations,
                            const std::vector<TeamPtr>& teams);

// The team codes of a schedule that give no team of the season, each once in order of first
// appearance, and how many games name at least one of them.
struct UnmatchedTeamCodes {
    QStringList unlisted;    // not in the abbreviation list
    QStringList withoutTeam; // in the list, but no team of the season is found for them
    qint64 games = 0;

    bool isEmpty() const { return unlisted.isEmpty() && withoutTeam.isEmpty(); }
};

// What matchTeamCode would leave unmatched in these games, the visiting team first; each code is
// looked up once.
UnmatchedTeamCodes unmatchedTeamCodes(const std::vector<ScheduleGame>& games,
                                      const std::vector<Abbreviation>& abbreviations,
                                      const std::vector<TeamPtr>& teams);
