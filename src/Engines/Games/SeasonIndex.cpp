/*
 * Builds hash lookups over one season's record lists so the game checks find games, teams, players
 * and each game's lines by ID without rescanning the lists. The constructor makes one pass over
 * each list. After that, every accessor is a single hash lookup that returns either a pointer into
 * the caller's records or a fixed fallback text.
 */
#include "SeasonIndex.h"

namespace {

// Keeps the first record of each ID, as a scan from the start of the list would find it.
template <class Record>
QHash<QString, const Record*> firstByID(std::span<const std::shared_ptr<Record>> list) {
    QHash<QString, const Record*> byID;
    byID.reserve(static_cast<qsizetype>(list.size()));
    for (const auto& record : list) {
        // Null entries are skipped, and the contains() test before insert keeps an earlier record
        // from being replaced by a later one with the same ID.
        if (record && !byID.contains(record->ID))
            byID.insert(record->ID, record.get());
    }
    return byID;
}

const GameLines kNoLines;

} // namespace

SeasonIndex::SeasonIndex(const SeasonRecordsView& records)
    : m_records(records), m_gamesByID(firstByID(records.games)), m_teamsByID(firstByID(records.teams)),
      m_playersByID(firstByID(records.players)) {
    m_linesByGame.reserve(static_cast<qsizetype>(records.games.size()));
    // Lines are appended as the lists are walked, so each game's hitting and pitching vectors keep
    // the season's order; null lines are dropped.
    for (const HitterGamePtr& line : records.hitting) {
        if (line)
            m_linesByGame[line->gameID].hitting.push_back(line.get());
    }
    for (const PitcherGamePtr& line : records.pitching) {
        if (line)
            m_linesByGame[line->gameID].pitching.push_back(line.get());
    }
}

const GameLines& SeasonIndex::linesOf(const QString& gameID) const {
    const auto found = m_linesByGame.constFind(gameID);
    // Returning the shared empty kNoLines lets an unknown ID still get a reference that stays
    // valid after the call.
    return found == m_linesByGame.constEnd() ? kNoLines : *found;
}

const Game* SeasonIndex::game(const QString& gameID) const {
    return m_gamesByID.value(gameID, nullptr);
}

const Team* SeasonIndex::team(const QString& teamID) const {
    return m_teamsByID.value(teamID, nullptr);
}

QString SeasonIndex::teamCity(const QString& teamID) const {
    const Team* found = team(teamID);
    return found ? found->city : QStringLiteral("Not Found");
}

QString SeasonIndex::teamFullName(const QString& teamID) const {
    const Team* found = team(teamID);
    return found ? found->city + QLatin1Char(' ') + found->name : QStringLiteral("Not Found");
}

QString SeasonIndex::teamAbbr(const QString& teamID) const {
    const Team* found = team(teamID);
    return found ? found->abbr : QStringLiteral("XXX");
}

QString SeasonIndex::playerName(const QString& playerID) const {
    const Player* found = m_playersByID.value(playerID, nullptr);
    return found ? found->lastName + QStringLiteral(", ") + found->firstName : QStringLiteral("Not found");
}
