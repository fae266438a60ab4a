#pragma once

#include "HitterGame.h"
#include "PitcherGame.h"
#include "StatRates.h"

#include <QDate>
#include <algorithm>
#include <array>
#include <memory>
#include <span>
#include <vector>

// The lists of lines the page shows and the sums it shows beside them. Lines keep the order of the list
// they come from.

template <class Line>
std::vector<std::shared_ptr<Line>> linesWhere(std::span<const std::shared_ptr<Line>> lines, auto keep) {
    std::vector<std::shared_ptr<Line>> kept;
    for (const auto& line : lines) {
        if (keep(*line))
            kept.push_back(line);
    }
    return kept;
}

// The game day of a line (gameDay): lines of one day list together whatever their time.
QDate localDay(const QDateTime& date);

// The distinct game numbers, or days, of the lines in order of first appearance.
template <class Line> std::vector<qint64> distinctGameNumbers(std::span<const std::shared_ptr<Line>> lines) {
    std::vector<qint64> numbers;
    for (const auto& line : lines) {
        if (std::find(numbers.begin(), numbers.end(), line->game_number) == numbers.end())
            numbers.push_back(line->game_number);
    }
    return numbers;
}
template <class Line> std::vector<QDate> distinctDays(std::span<const std::shared_ptr<Line>> lines) {
    std::vector<QDate> days;
    for (const auto& line : lines) {
        const QDate day = localDay(line->game_date);
        if (std::find(days.begin(), days.end(), day) == days.end())
            days.push_back(day);
    }
    return days;
}

// The rows a total covers: one selected row totals every row from the first through it (the player's
// totals through that game); several rows total just those rows.
std::vector<size_t> rowsToTotal(const std::vector<size_t>& selectedRows);

// Sums of the form's count fields over the lines at the rows (rows past the list are left out).
std::array<qint64, 17> hittingTotals(std::span<const HitterGamePtr> lines, const std::vector<size_t>& rows);
struct PitchingTotals {
    qint64 outs = 0;
    std::array<qint64, 18> counts{}; // h ... balks, then w ... sh
};
PitchingTotals pitchingTotals(std::span<const PitcherGamePtr> lines, const std::vector<size_t>& rows);

// For each row, the batting average of the rows from the first through it (.000 without an at-bat).
std::vector<Ratio> runningBattingAverages(std::span<const HitterGamePtr> lines);
// For each row, the earned run average of the rows from the first through it, innings summed as outs
// (none without an out).
std::vector<Ratio> runningEarnedRunAverages(std::span<const PitcherGamePtr> lines);
