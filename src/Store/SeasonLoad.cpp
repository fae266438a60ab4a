#include "SeasonLoad.h"

#include "LineRows.h"
#include "Predicate.h"
#include "TakenRecords.h"
#include "myCoreData.h"

#include <QHash>
#include <mutex>

namespace {

// The records of each season a page still holds, with the store state they were read from.
struct SharedCopy {
    std::weak_ptr<const LoadedSeason> records;
    TakenMoment moment;
};

class SharedCopies {
public:
    SharedSeasonRecords find(const QString& seasonID, const TakenMoment& moment) {
        const std::lock_guard<std::mutex> lock(m_mutex);
        const auto found = m_copies.constFind(seasonID);
        if (found == m_copies.cend() || found->moment != moment)
            return nullptr;
        return found->records.lock();
    }

    void keep(const QString& seasonID, const SharedSeasonRecords& records, const TakenMoment& moment) {
        const std::lock_guard<std::mutex> lock(m_mutex);
        for (auto it = m_copies.begin(); it != m_copies.end();)
            it = it->records.expired() ? m_copies.erase(it) : std::next(it);
        m_copies.insert(seasonID, {records, moment});
    }

private:
    std::mutex m_mutex;
    QHash<QString, SharedCopy> m_copies;
};

SharedCopies& sharedCopies() {
    static SharedCopies copies;
    return copies;
}

} // namespace

Predicate rowsOfSeason(const QString& seasonID) {
    return keyEquals(QStringLiteral("season_id"), seasonID);
}

SeasonLoad SeasonLoad::take(const QString& seasonID) {
    SeasonLoad load;
    load.m_seasonID = seasonID;
    if (!managedContext)
        return load;
    load.m_moment = TakenMoment::now();
    load.m_shared = sharedCopies().find(seasonID, load.m_moment);
    if (load.m_shared)
        return load;
    const Predicate ofSeason = rowsOfSeason(seasonID);
    load.m_teams = takeListRows(ListKind::Teams, ofSeason);
    load.m_players = takeListRows(ListKind::Players, ofSeason);
    load.m_hitting = takeListRows(ListKind::Hitting, ofSeason);
    load.m_pitching = takeListRows(ListKind::Pitching, ofSeason);
    return load;
}

SharedSeasonRecords SeasonLoad::records() const {
    if (m_shared)
        return m_shared;
    auto records = std::make_shared<LoadedSeason>();
    records->seasonID = m_seasonID;
    records->teams = teamsFromTakenRows(m_teams);
    records->players = playersFromTakenRows(m_players, firstTeamByID(records->teams));
    records->hitting = hitterGamesFromTakenRows(m_hitting);
    records->pitching = pitcherGamesFromTakenRows(m_pitching);
    SharedSeasonRecords shared = std::move(records);
    if (m_moment.serial != 0)
        sharedCopies().keep(m_seasonID, shared, m_moment);
    return shared;
}
