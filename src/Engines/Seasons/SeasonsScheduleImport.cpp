#include "SeasonsScheduleImport.h"

#include "GameDate.h"
#include "TextNumbers.h"

#include <QDate>
#include <QHash>
#include <limits>
#include <optional>

namespace {

constexpr qsizetype kAbbreviationFieldCount = 6;
constexpr qsizetype kScheduleFieldCount = 7;
constexpr qsizetype kShortestScheduleLine = 11;
constexpr qsizetype kScheduleDateLength = 8;
constexpr qsizetype kVisitorField = 3;
constexpr qsizetype kHomeField = 6;

bool isNewline(QChar c) {
    const char16_t u = c.unicode();
    return (u >= 0x000A && u <= 0x000D) || u == 0x0085 || u == 0x2028 || u == 0x2029;
}

// A whole decimal number as the list writes it: an optional sign and digits only. Blanks,
// letters, an empty text or a value beyond 64 bits make it no number, so the line is skipped.
std::optional<qint64> parseWholeNumber(const QString& text) {
    qsizetype pos = 0;
    bool negative = false;
    if (!text.isEmpty() && (text[0] == QLatin1Char('+') || text[0] == QLatin1Char('-'))) {
        negative = text[0] == QLatin1Char('-');
        pos = 1;
    }
    if (pos == text.size())
        return std::nullopt;
    // Accumulate as a negative value so the most negative 64-bit number still fits.
    qint64 value = 0;
    for (; pos < text.size(); ++pos) {
        if (!isAsciiDigit(text[pos]))
            return std::nullopt;
        const int digit = text[pos].unicode() - u'0';
        if (value < (std::numeric_limits<qint64>::min() + digit) / 10)
            return std::nullopt;
        value = value * 10 - digit;
    }
    if (!negative) {
        if (value == std::numeric_limits<qint64>::min())
            return std::nullopt;
        value = -value;
    }
    return value;
}

QStringList unquotedFields(const QString& line) {
    QString unquoted = line;
    unquoted.remove(QLatin1Char('"'));
    return unquoted.split(QLatin1Char(','), Qt::KeepEmptyParts);
}

// The instant that stores a "yyyyMMdd" day; an invalid date when the text is not eight digits naming a
// real day.
QDateTime parseScheduleDate(const QString& text) {
    if (text.size() != kScheduleDateLength)
        return {};
    for (QChar c : text) {
        if (!isAsciiDigit(c))
            return {};
    }
    const QDate day = QDate::fromString(text, QStringLiteral("yyyyMMdd"));
    if (!day.isValid())
        return {};
    return storedInstantOfDay(day);
}

const Abbreviation* firstEntryWithCode(const QString& code, const std::vector<Abbreviation>& abbreviations) {
    for (const Abbreviation& entry : abbreviations) {
        if (entry.abbr == code)
            return &entry;
    }
    return nullptr;
}

// An empty team name would be contained in every entry; it names no team, so it matches nothing.
const Team* firstTeamNamedIn(const QString& entryName, const std::vector<TeamPtr>& teams) {
    for (const TeamPtr& team : teams) {
        if (team && !team->name.isEmpty() && entryName.contains(team->name, Qt::CaseSensitive))
            return team.get();
    }
    return nullptr;
}

} // namespace

QStringList splitAtNewlines(const QString& text) {
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (isNewline(text[i])) {
            lines.append(text.mid(start, i - start));
            start = i + 1;
        }
    }
    lines.append(text.mid(start));
    return lines;
}

std::vector<Abbreviation> parseAbbreviations(const QString& text) {
    std::vector<Abbreviation> abbreviations;
    for (const QString& line : splitAtNewlines(text)) {
        const QStringList fields = unquotedFields(line);
        if (fields.size() < kAbbreviationFieldCount)
            continue;
        const std::optional<qint64> startYear = parseWholeNumber(fields[4]);
        const std::optional<qint64> endYear = parseWholeNumber(fields[5]);
        if (!startYear || !endYear)
            continue;
        abbreviations.push_back({fields[0], fields[1], fields[2], fields[3], *startYear, *endYear});
    }
    return abbreviations;
}

namespace {

// The line's game, numbered; none when the line is too short, has too few fields or no date.
std::optional<ScheduleGame> scheduleGameOf(const QString& line, qint64 gameNumber) {
    // The length counts the line as read, quotes included.
    if (line.size() < kShortestScheduleLine)
        return std::nullopt;
    const QStringList fields = unquotedFields(line);
    if (fields.size() < kScheduleFieldCount)
        return std::nullopt;
    const QDateTime date = parseScheduleDate(fields[0]);
    if (!date.isValid())
        return std::nullopt;
    return ScheduleGame{gameNumber, date, fields[kVisitorField], fields[kHomeField]};
}

} // namespace

ScheduleFile readSchedule(const QString& text) {
    ScheduleFile file;
    for (const QString& line : splitAtNewlines(text)) {
        const qint64 gameNumber = static_cast<qint64>(file.games.size()) + 1;
        if (std::optional<ScheduleGame> game = scheduleGameOf(line, gameNumber))
            file.games.push_back(std::move(*game));
        else if (!line.trimmed().isEmpty())
            ++file.skippedLines;
    }
    return file;
}

TeamCodeMatch matchTeamCode(const QString& code, const std::vector<Abbreviation>& abbreviations,
                            const std::vector<TeamPtr>& teams) {
    const Abbreviation* entry = firstEntryWithCode(code, abbreviations);
    if (entry == nullptr)
        return {code + QStringLiteral(" does not match"), false, false};
    // Only the first entry with the code is tried, whatever the season's year.
    const Team* team = firstTeamNamedIn(entry->name, teams);
    if (team == nullptr)
        return {QStringLiteral("Not found"), true, false};
    return {team->ID, true, true};
}

UnmatchedTeamCodes unmatchedTeamCodes(const std::vector<ScheduleGame>& games,
                                      const std::vector<Abbreviation>& abbreviations,
                                      const std::vector<TeamPtr>& teams) {
    UnmatchedTeamCodes unmatched;
    QHash<QString, bool> matchedByCode;
    const auto matched = [&](const QString& code) {
        const auto known = matchedByCode.constFind(code);
        if (known != matchedByCode.cend())
            return *known;
        const TeamCodeMatch match = matchTeamCode(code, abbreviations, teams);
        if (!match.listed)
            unmatched.unlisted.append(code);
        else if (!match.found)
            unmatched.withoutTeam.append(code);
        matchedByCode.insert(code, match.found);
        return match.found;
    };
    for (const ScheduleGame& game : games) {
        // Both sides are looked at, so every code of the game is listed.
        const bool visitorMatched = matched(game.visitorCode);
        const bool homeMatched = matched(game.homeCode);
        if (!visitorMatched || !homeMatched)
            ++unmatched.games;
    }
    return unmatched;
}
