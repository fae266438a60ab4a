/*
 * Builds counted phrases for delete questions: a count with its singular or plural noun, and a
 * record followed by its non-zero counts.
 */
#include "CountText.h"

#include <QStringList>

QString countText(qint64 count, const QString& one, const QString& many) {
    return countNumberText(count) + QLatin1Char(' ') + (count == 1 ? one : many);
}

QString withWhatGoesAlong(const QString& record, const QString& possessive,
                          const QList<CountedRecords>& along) {
    QStringList counts;
    for (const CountedRecords& kind : along)
        if (kind.count > 0)
            counts.append(countText(kind.count, kind.one, kind.many));
    if (counts.isEmpty())
        return record;
    // With "8 teams", "200 players" and "154 games", the last is split off so the rest join with
    // ", " before " and ".
    const QString last = counts.takeLast();
    QString words = record + QStringLiteral(" and ") + possessive + QLatin1Char(' ');
    if (!counts.isEmpty())
        words += counts.join(QStringLiteral(", ")) + QStringLiteral(" and ");
    return words + last;
}
