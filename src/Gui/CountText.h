#pragma once

#include "TextNumbers.h" // countNumberText: a bare count, written as countText writes it

#include <QList>
#include <QString>

// A count with its noun, singular for exactly one: "1 game", "2,428 games", "0 games".
QString countText(qint64 count, const QString& one, const QString& many);

// One kind of record that goes along with a deleted one, counted: {8, "team", "teams"}.
struct CountedRecords {
    qint64 count = 0;
    QString one;
    QString many;
};

// The record, then what goes along with it, for a delete question: "the season 1927 and its 8 teams,
// 200 players and 154 games". Kinds counted 0 are left out; with none left, the record alone.
// `possessive` is "its" for one record, "their" for several.
QString withWhatGoesAlong(const QString& record, const QString& possessive,
                          const QList<CountedRecords>& along);
