#pragma once

#include "TakenRow.h"
#include "ValidationEngine.h"

#include <QString>
#include <QStringList>
#include <vector>

// The orphan search in two steps: the rows of every kind of record are taken on the main thread, one
// fetch per kind for the whole store, costing a shared reference each; the records are built from them
// and searched on a worker. A change the main thread makes after the taking does not reach the search.

// The taken rows of every kind the search reads. `failure` names the first fetch that failed; nothing
// after it is taken and the search on these rows stops with that failure.
struct TakenStoreRows {
    std::vector<TakenRow> seasons, teams, players, hitting, pitching, games, boxScores, runs;
    QString failure;
};

// Main thread.
TakenStoreRows takeStoreRows();

// Any thread: the records of the taken rows, in store order, each remembering its row. Each kind is
// announced through `step` before it is built, as the page's progress shows it.
StoreSnapshot snapshotFromTakenRows(const TakenStoreRows& rows, const OrphanStep& step = {},
                                    const OrphanCancelled& cancelled = {});

// A search's findings and their per-season counts (orphanCountsBySeason), both made on the worker.
struct OrphanFindings {
    OrphanSearch search;
    QStringList countsBySeason;
};

// Any thread: builds the records and searches them. With `confirmed`, only the orphans whose own rows
// are among the rows of the confirmed findings are kept: a removal takes nothing the user was not shown.
OrphanFindings searchTakenRows(const TakenStoreRows& rows, const OrphanStep& step = {},
                               const OrphanCancelled& cancelled = {},
                               const std::vector<Orphan>* confirmed = nullptr);

// The season survey in the same two steps. Main thread: the rows it counts, seasons to box-score rows;
// a kind whose fetch fails is left without rows (the survey shows what it gets).
TakenStoreRows takeSurveyRows();
// Any thread: the keys the survey counts by, read from the taken rows as the stored texts
// ("Undefined" for a value a row lacks).
StoreKeys surveyKeysFromTakenRows(const TakenStoreRows& rows);
