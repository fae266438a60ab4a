/*
 * Turns the counts and codes an import gathers into the alert shown once it ends, and builds the
 * question asked before an import whose codes match no team of the season. In the alert, a read
 * error outranks everything, then a count of zero games, then the success message, whose title and
 * icon depend on whether any code went unmatched. Codes are kept once each, in the order they were
 * first noted.
 */
#include "ScheduleImportSummary.h"

#include "CountText.h"

namespace {

// One line for each kind of code there is: "Team codes not in the team list: XYZ."
QStringList teamCodeLines(const QStringList& unlisted, const QStringList& withoutTeam) {
    QStringList lines;
    if (!unlisted.isEmpty())
        lines.append(QStringLiteral("Team codes not in the team list: ") +
                     unlisted.join(QStringLiteral(", ")) + QStringLiteral("."));
    if (!withoutTeam.isEmpty())
        lines.append(QStringLiteral("Team codes with no team of this season: ") +
                     withoutTeam.join(QStringLiteral(", ")) + QStringLiteral("."));
    return lines;
}

} // namespace

void ScheduleImportSummary::noteUnlistedCode(const QString& code) {
    // The contains check keeps each code once, however many lines of the file name it.
    if (!m_unlistedCodes.contains(code))
        m_unlistedCodes.append(code);
}

void ScheduleImportSummary::noteTeamNotFound(const QString& code) {
    if (!m_codesWithoutTeam.contains(code))
        m_codesWithoutTeam.append(code);
}

// countText picks the noun by the count: 1 gives "1 game was created", 3 gives "3 games were
// created".
QString ScheduleImportSummary::gamesText() const {
    return countText(m_gamesCreated, QStringLiteral("game was created"),
                     QStringLiteral("games were created"));
}

QString ScheduleImportSummary::skippedText() const {
    // With no skipped lines this returns an empty string, so the messages gain no trailing blank.
    if (m_skippedLines == 0)
        return QString();
    return QLatin1Char(' ') + countText(m_skippedLines, QStringLiteral("line was skipped."),
                                        QStringLiteral("lines were skipped."));
}

QString ScheduleImportSummary::codesText() const {
    QStringList parts = teamCodeLines(m_unlistedCodes, m_codesWithoutTeam);
    // The closing sentence is added only when there is at least one code line for it to refer to.
    if (!parts.isEmpty())
        parts.append(QStringLiteral("Their games were stored without that team."));
    return parts.join(QStringLiteral("\n"));
}

Alerts::Question ScheduleImportSummary::question() const {
    const QStringList ok{QStringLiteral("OK")};
    // A read error is reported first, whatever was counted before it.
    if (!m_readError.isEmpty())
        return {QStringLiteral("No games were imported"),
                QStringLiteral("The schedule file %1 could not be read: %2").arg(m_fileName, m_readError),
                ok};
    if (m_gamesCreated == 0)
        return {QStringLiteral("No games were imported"),
                QStringLiteral("The schedule file %1 has no usable game lines.").arg(m_fileName) +
                    skippedText(),
                ok};
    // Example: 12 games, 2 skipped lines and no codes give "12 games were created from f. 2 lines
    // were skipped.", shown under the "Schedule imported" title with the information icon.
    QString informative = gamesText() + QStringLiteral(" from %1.").arg(m_fileName) + skippedText();
    const QString codes = codesText();
    if (!codes.isEmpty())
        informative += QStringLiteral("\n\n") + codes;
    // A clean import is news of a success; one with unmatched teams needs the user's attention.
    if (codes.isEmpty())
        return {QStringLiteral("Schedule imported"), informative, ok, Alerts::Icon::Information};
    return {QStringLiteral("Schedule imported with unmatched teams"), informative, ok};
}

Alerts::Question unmatchedCodesQuestion(const QString& fileName, const QString& seasonName, qint64 fileGames,
                                        const UnmatchedTeamCodes& unmatched) {
    // Three wordings. When every game is unmatched and the file has one game: "The game of f
    // names". When every game is unmatched and there are several: "All n games of f name". When
    // only some are unmatched: "3 of the 10 games of f name", and "names" when that count is 1.
    const QString games =
        unmatched.games == fileGames
            ? (fileGames == 1
                   ? QStringLiteral("The game of %1 names").arg(fileName)
                   : QStringLiteral("All %1 games of %2 name").arg(countNumberText(fileGames), fileName))
            : QStringLiteral("%1 of the %2 games of %3 %4")
                  .arg(countNumberText(unmatched.games), countNumberText(fileGames), fileName,
                       unmatched.games == 1 ? QStringLiteral("names") : QStringLiteral("name"));
    QStringList lines{games + QStringLiteral(" teams that are not teams of this season.")};
    lines.append(teamCodeLines(unmatched.unlisted, unmatched.withoutTeam));
    // The empty entry becomes a blank line between the code lines and the advice.
    lines.append(QString());
    lines.append(
        QStringLiteral("Imported anyway, those games are stored without those teams. To have "
                       "them matched, cancel, enter the season's teams, then choose the file again."));
    return {QStringLiteral("Import %1 into %2?").arg(fileName, seasonName),
            lines.join(QStringLiteral("\n")),
            {QStringLiteral("Import anyway"), QStringLiteral("Cancel")}};
}
