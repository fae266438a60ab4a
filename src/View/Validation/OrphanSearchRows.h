#pragma once

#include "ContextSnapshot.h"
#include "ValidationEngine.h"

#include <QString>
#include <QStringList>
#include <vector>

// The Validation page's background work in two steps: the main thread takes a snapshot of the store
// (takeStoreSnapshot), which costs it only the rows changed since the last one; a worker reads from it
// the few keys it counts and searches by, never whole records. A change the main thread makes after the
// taking does not reach the work. Without a snapshot (it could not be taken) there is nothing to read.

// A search's findings and their per-season counts (orphanCountsBySeason), both made on the worker.
struct OrphanFindings {
    OrphanSearch search;
    QStringList countsBySeason;
};

// Any thread: searches the snapshot. Each kind of record is announced through `step` as it is read
// ("Retrieving Team Data" 0 to "Retrieving Box Score Runs Data" 6, then "Done Retrieving Data"), then each
// finder. With `confirmed`, only the orphans whose own rows are among the rows of the confirmed findings
// are kept: a removal takes nothing the user was not shown.
OrphanFindings searchSnapshot(const ContextSnapshotPtr& snapshot, const OrphanStep& step = {},
                              const OrphanCancelled& cancelled = {},
                              const std::vector<Orphan>* confirmed = nullptr);

// Any thread: the keys the survey counts by, as the stored texts ("Undefined" for a value a row lacks).
StoreKeys surveyKeys(const ContextSnapshotPtr& snapshot);

// Any thread: the games of the season in ascending game number with the lines and box-score rows that
// refer to each; none for the empty ID (the "Orphan" row).
std::vector<DetailData> seasonDetailOf(const ContextSnapshotPtr& snapshot, const QString& seasonID);
