#pragma once

#include "Alerts.h"
#include "SeasonsScheduleImport.h"

#include <QString>
#include <QStringList>

// What one schedule import did, told to the user in one message once it ends: how many games it
// created and which team codes it could not turn into a team of the season.
class ScheduleImportSummary {
public:
    explicit ScheduleImportSummary(const QString& fileName = QString()) : m_fileName(fileName) {}

    void setReadError(const QString& description) { m_readError = description; }
    void countGame() { ++m_gamesCreated; }
    void setSkippedLines(qint64 lines) { m_skippedLines = lines; }
    // A code the team-abbreviation list does not have.
    void noteUnlistedCode(const QString& code);
    // A listed code whose team is not among the season's teams.
    void noteTeamNotFound(const QString& code);

    qint64 gamesCreated() const { return m_gamesCreated; }
    const QStringList& unlistedCodes() const { return m_unlistedCodes; }
    const QStringList& codesWithoutTeam() const { return m_codesWithoutTeam; }

    // The message, with an "OK" button.
    Alerts::Question question() const;

private:
    QString gamesText() const;
    // The sentence that counts the skipped lines, with its leading blank; empty when none was.
    QString skippedText() const;
    QString codesText() const;

    QString m_fileName;
    QString m_readError;
    qint64 m_gamesCreated = 0;
    qint64 m_skippedLines = 0;
    QStringList m_unlistedCodes;    // in order of first appearance
    QStringList m_codesWithoutTeam; // in order of first appearance
};

// The question asked before a schedule whose codes give no team of the season is imported: how many
// games name such codes, and which codes. "Import anyway" (0) or "Cancel".
Alerts::Question unmatchedCodesQuestion(const QString& fileName, const QString& seasonName, qint64 fileGames,
                                        const UnmatchedTeamCodes& unmatched);
