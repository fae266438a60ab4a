#include "ScheduleImportSummary.h"

#include "CountText.h"

void ScheduleImportSummary::noteUnlistedCode(const QString& code) {
    if (!m_unlistedCodes.contains(code))
        m_unlistedCodes.append(code);
}

void ScheduleImportSummary::noteTeamNotFound(const QString& code) {
    if (!m_codesWithoutTeam.contains(code))
        m_codesWithoutTeam.append(code);
}

QString ScheduleImportSummary::gamesText() const {
    return countText(m_gamesCreated, QStringLiteral("game was created"),
                     QStringLiteral("games were created"));
}

QString ScheduleImportSummary::skippedText() const {
    if (m_skippedLines == 0)
        return QString();
    return QLatin1Char(' ') + countText(m_skippedLines, QStringLiteral("line was skipped."),
                                        QStringLiteral("lines were skipped."));
}

QString ScheduleImportSummary::codesText() const {
    QStringList parts;
    if (!m_unlistedCodes.isEmpty())
        parts.append(QStringLiteral("Team codes not in the team list: ") +
                     m_unlistedCodes.join(QStringLiteral(", ")) + QStringLiteral("."));
    if (!m_codesWithoutTeam.isEmpty())
        parts.append(QStringLiteral("Team codes with no team of this season: ") +
                     m_codesWithoutTeam.join(QStringLiteral(", ")) + QStringLiteral("."));
    if (!parts.isEmpty())
        parts.append(QStringLiteral("Their games were stored without that team."));
    return parts.join(QStringLiteral("\n"));
}

Alerts::Question ScheduleImportSummary::question() const {
    const QStringList ok{QStringLiteral("OK")};
    if (!m_readError.isEmpty())
        return {QStringLiteral("No games were imported"),
                QStringLiteral("The schedule file %1 could not be read: %2").arg(m_fileName, m_readError),
                ok};
    if (m_gamesCreated == 0)
        return {QStringLiteral("No games were imported"),
                QStringLiteral("The schedule file %1 has no usable game lines.").arg(m_fileName) +
                    skippedText(),
                ok};
    QString informative = gamesText() + QStringLiteral(" from %1.").arg(m_fileName) + skippedText();
    const QString codes = codesText();
    if (!codes.isEmpty())
        informative += QStringLiteral("\n\n") + codes;
    // A clean import is news of a success; one with unmatched teams needs the user's attention.
    if (codes.isEmpty())
        return {QStringLiteral("Schedule imported"), informative, ok, Alerts::Icon::Information};
    return {QStringLiteral("Schedule imported with unmatched teams"), informative, ok};
}
