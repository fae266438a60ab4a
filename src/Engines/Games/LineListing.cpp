/*
 * Computes the sums and running rates shown beside a player's listed lines: which rows a total
 * covers, per-field sums of the form's count fields, and running batting and earned run averages.
 * Every sum goes through addCountInto, and innings are turned into outs with outsFromInnings
 * before they are added.
 */
#include "LineListing.h"

#include "CountSum.h"
#include "GameDate.h"
#include "LineForm.h"

QDate localDay(const QDateTime& date) {
    return gameDay(date);
}

std::vector<size_t> rowsToTotal(const std::vector<size_t>& selectedRows) {
    // An empty selection returns empty, and several rows are totalled just as chosen.
    if (selectedRows.size() != 1)
        return selectedRows;
    // One selected row r totals rows 0 through r: selecting row 2 yields {0, 1, 2}.
    std::vector<size_t> rows(selectedRows.front() + 1);
    for (size_t row = 0; row < rows.size(); ++row)
        rows[row] = row;
    return rows;
}

std::array<qint64, 17> hittingTotals(std::span<const HitterGamePtr> lines, const std::vector<size_t>& rows) {
    std::array<qint64, 17> sums{};
    for (size_t row : rows) {
        // Rows past the end of the list are skipped, not read.
        if (row >= lines.size())
            continue;
        for (size_t field = 0; field < sums.size(); ++field)
            addCountInto(sums[field], (*lines[row]).*kHittingFormCounts[field]);
    }
    return sums;
}

PitchingTotals pitchingTotals(std::span<const PitcherGamePtr> lines, const std::vector<size_t>& rows) {
    PitchingTotals totals;
    for (size_t row : rows) {
        if (row >= lines.size())
            continue;
        const PitcherGame& line = *lines[row];
        addCountInto(totals.outs, outsFromInnings(line.ip));
        for (size_t field = 0; field < kPitchingFormCounts.size(); ++field)
            addCountInto(totals.counts[field], line.*kPitchingFormCounts[field]);
        for (size_t field = 0; field < kDecisionFields.size(); ++field)
            addCountInto(totals.counts[kPitchingFormCounts.size() + field], line.*kDecisionFields[field]);
    }
    return totals;
}

std::vector<Ratio> runningBattingAverages(std::span<const HitterGamePtr> lines) {
    std::vector<Ratio> averages;
    averages.reserve(lines.size());
    qint64 atBats = 0;
    qint64 hits = 0;
    for (const HitterGamePtr& line : lines) {
        addCountInto(atBats, line->ab);
        addCountInto(hits, line->h);
        averages.push_back(battingAverage(hits, atBats));
    }
    return averages;
}

std::vector<Ratio> runningEarnedRunAverages(std::span<const PitcherGamePtr> lines) {
    std::vector<Ratio> averages;
    averages.reserve(lines.size());
    qint64 outs = 0;
    qint64 earnedRuns = 0;
    for (const PitcherGamePtr& line : lines) {
        // Innings become outs first, so the running ERA is taken over whole outs.
        addCountInto(outs, outsFromInnings(line->ip));
        addCountInto(earnedRuns, line->er);
        averages.push_back(earnedRunAverage(earnedRuns, outs));
    }
    return averages;
}
