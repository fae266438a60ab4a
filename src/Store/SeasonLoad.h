#pragma once

#include "ContextSnapshot.h"
#include "LoadedSeason.h"
#include "TakenRecords.h"

#include <QString>
#include <memory>

// The rows of one season: every load of a season selects its lists by this key.
Predicate rowsOfSeason(const QString& seasonID);
// Main thread: the snapshot a season's load reads its lists from. A failure is told as the first of
// those lists' retrievals tells it, and gives none.
ContextSnapshotPtr takeSeasonSnapshot();

// A page's load of one season, in two steps. take() runs on the main thread and holds it only for
// shared references: to the records another page holds of the season when the store has not changed
// since they were read, otherwise to a snapshot of the store. records() runs on a worker: it fetches the
// season's lists from the snapshot and builds their records; records built are shared with later loads
// until the store changes or no page holds them any more.
class SeasonLoad {
public:
    static SeasonLoad take(const QString& seasonID);
    SharedSeasonRecords records() const;

    // True when take() found the records already built.
    bool isShared() const { return m_shared != nullptr; }
    // The store's state the load was taken at.
    const TakenMoment& moment() const { return m_moment; }

private:
    QString m_seasonID;
    TakenMoment m_moment;
    SharedSeasonRecords m_shared;
    ContextSnapshotPtr m_snapshot;
};
