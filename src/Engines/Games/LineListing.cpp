#include "LineListing.h"

#include "Innings.h"
#include "LineForm.h"

#include <cstdlib>

QDate localDay(const QDateTime& date) {
    return date.toLocalTime().date();
}

bool isQualityStart(const PitcherGame& line) {
    return line.ip >= 6.0f && line.er <= 3 && line.gs == 1;
}

qint64 inningsOuts(float innings) {
    // The digits are read from the float's shortest text, as every innings figure is.
    const QString text = shortestFloatText(innings);
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    const qint64 whole = text.left(point).toLongLong();
    const QStringView thirds = QStringView(text).mid(point + 1);
    const qint64 extra = thirds == u"1" ? 1 : thirds == u"2" ? 2 : 0;
    return whole * 3 + (whole < 0 ? -extra : extra);
}

float outsAsInnings(qint64 outs) {
    return QString::number(outs / 3)
        .append(QLatin1Char('.'))
        .append(QString::number(std::abs(outs % 3)))
        .toFloat();
}

std::vector<size_t> rowsToTotal(const std::vector<size_t>& selectedRows) {
    if (selectedRows.size() != 1)
        return selectedRows;
    std::vector<size_t> rows(selectedRows.front() + 1);
    for (size_t row = 0; row < rows.size(); ++row)
        rows[row] = row;
    return rows;
}

std::array<qint64, 17> hittingTotals(std::span<const HitterGamePtr> lines, const std::vector<size_t>& rows) {
    std::array<qint64, 17> sums{};
    for (size_t row : rows) {
        if (row >= lines.size())
            continue;
        for (size_t field = 0; field < sums.size(); ++field)
            sums[field] += (*lines[row]).*kHittingFormCounts[field];
    }
    return sums;
}

PitchingTotals pitchingTotals(std::span<const PitcherGamePtr> lines, const std::vector<size_t>& rows) {
    PitchingTotals totals;
    for (size_t row : rows) {
        if (row >= lines.size())
            continue;
        const PitcherGame& line = *lines[row];
        totals.outs += inningsOuts(line.ip);
        for (size_t field = 0; field < kPitchingFormCounts.size(); ++field)
            totals.counts[field] += line.*kPitchingFormCounts[field];
        for (size_t field = 0; field < kDecisionFields.size(); ++field)
            totals.counts[kPitchingFormCounts.size() + field] += line.*kDecisionFields[field];
    }
    return totals;
}

std::vector<double> runningBattingAverages(std::span<const HitterGamePtr> lines) {
    std::vector<double> averages;
    averages.reserve(lines.size());
    qint64 atBats = 0;
    qint64 hits = 0;
    for (const HitterGamePtr& line : lines) {
        atBats += line->ab;
        hits += line->h;
        averages.push_back(atBats > 0 ? double(hits) / double(atBats) : 0.0);
    }
    return averages;
}

std::vector<double> runningEarnedRunAverages(std::span<const PitcherGamePtr> lines) {
    std::vector<double> averages;
    averages.reserve(lines.size());
    qint64 outs = 0;
    qint64 earnedRuns = 0;
    for (const PitcherGamePtr& line : lines) {
        outs += inningsOuts(line->ip);
        earnedRuns += line->er;
        // Nine innings are 27 outs.
        averages.push_back(outs > 0 ? double(earnedRuns) * 27.0 / double(outs) : 0.0);
    }
    return averages;
}
