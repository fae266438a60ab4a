#pragma once

#include <QtGlobal>

// The stored rows a delete takes along with the record it deletes, counted beforehand so the
// question can say what goes. A kind the delete does not touch stays 0.
struct RecordsGoingWith {
    qint64 players = 0;
    qint64 hittingLines = 0;
    qint64 pitchingLines = 0;
    qint64 boxScoreRows = 0;
    qint64 runsRecords = 0; // runs by inning

    bool operator==(const RecordsGoingWith&) const = default;
};
