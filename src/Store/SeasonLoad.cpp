/*
 * Loads one season's teams, players, hitting and pitching lines in two steps, sharing the built
 * records between pages. A process-wide SharedCopies cache, guarded by a mutex, maps a season ID
 * to a weak reference to its records and the TakenMoment they were read at. take() consults the
 * cache on the main thread and takes a snapshot only on a miss. records() returns the shared copy
 * or builds the lists from the snapshot and registers the result. Since the cache holds weak
 * references, it never keeps records alive by itself.
 */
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
    // Weak: once no page holds the records, lock() gives null and find misses.
    std::weak_ptr<const LoadedSeason> records;
    TakenMoment moment;
};

class SharedCopies {
public:
    SharedSeasonRecords find(const QString& seasonID, const TakenMoment& moment) {
        const std::lock_guard<std::mutex> lock(m_mutex);
        const auto found = m_copies.constFind(seasonID);
        // A different moment means the store changed since the copy was read, so the copy is not
        // reused.
        if (found == m_copies.cend() || found->moment != moment)
            return nullptr;
        return found->records.lock();
    }

    void keep(const QString& seasonID, const SharedSeasonRecords& records, const TakenMoment& moment) {
        const std::lock_guard<std::mutex> lock(m_mutex);
        // Each insert first drops entries whose records are gone; insert then replaces any entry
        // of the same season.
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

ContextSnapshotPtr takeSeasonSnapshot() {
    return takeStoreSnapshot(QStringLiteral("RetrieveTeamsCD(retrievalType:)"));
}

SeasonLoad SeasonLoad::take(const QString& seasonID) {
    SeasonLoad load;
    load.m_seasonID = seasonID;
    // Without a context, the moment stays default and no snapshot is taken.
    if (!managedContext)
        return load;
    load.m_moment = TakenMoment::now();
    load.m_shared = sharedCopies().find(seasonID, load.m_moment);
    if (!load.m_shared)
        load.m_snapshot = takeSeasonSnapshot();
    return load;
}

SharedSeasonRecords SeasonLoad::records() const {
    if (m_shared)
        return m_shared;
    // The fetches, orders and filters of the season retrievals.
    const Predicate ofSeason = rowsOfSeason(m_seasonID);
    auto records = std::make_shared<LoadedSeason>();
    records->seasonID = m_seasonID;
    // Teams come first: the players are labelled from them.
    records->teams = teamsFromTakenRows(takeListRows(m_snapshot, ListKind::Teams, ofSeason));
    records->players = playersFromTakenRows(takeListRows(m_snapshot, ListKind::Players, ofSeason),
                                            firstTeamByID(records->teams));
    records->hitting = hitterGamesFromTakenRows(takeListRows(m_snapshot, ListKind::Hitting, ofSeason));
    records->pitching = pitcherGamesFromTakenRows(takeListRows(m_snapshot, ListKind::Pitching, ofSeason));
    SharedSeasonRecords shared = std::move(records);
    // A moment with serial 0 is never registered for sharing.
    if (m_moment.serial != 0)
        sharedCopies().keep(m_seasonID, shared, m_moment);
    return shared;
}
