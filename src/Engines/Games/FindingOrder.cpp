/*
 * Sorts the findings list either by game number or by one column of the findings table.
 * lessForColumn turns a column into a less-than comparator, and a descending sort reuses that same
 * comparator with its arguments swapped. std::stable_sort keeps findings with equal keys in the
 * order they already had, in both directions.
 */
#include "FindingOrder.h"

#include "GameDate.h"
#include "TextOrder.h"

#include <algorithm>
#include <functional>

namespace {

using Less = std::function<bool(const Validation&, const Validation&)>;

// Builds a comparator over any QString member of Validation through a pointer to member, so the
// three text columns share plainTextLess.
Less byText(QString Validation::*field) {
    return [field](const Validation& a, const Validation& b) { return plainTextLess(a.*field, b.*field); };
}

Less lessForColumn(int column) {
    switch (column) {
    case 0:
        // The day the date text names, so two findings of one day keep their order.
        return [](const Validation& a, const Validation& b) { return gameDay(a.date) < gameDay(b.date); };
    case 1:
        return [](const Validation& a, const Validation& b) { return a.game_number < b.game_number; };
    case 2:
        return byText(&Validation::name);
    case 3:
        return byText(&Validation::type);
    case 4:
        return byText(&Validation::message);
    default:
        return nullptr;
    }
}

} // namespace

void sortFindingsByGameNumber(std::vector<Validation>& findings) {
    std::stable_sort(findings.begin(), findings.end(),
                     [](const Validation& a, const Validation& b) { return a.game_number < b.game_number; });
}

void sortFindingsByColumn(std::vector<Validation>& findings, int column, bool ascending) {
    const Less less = lessForColumn(column);
    // An unknown column yields an empty std::function; returning here keeps it from being called,
    // since calling an empty std::function throws.
    if (!less)
        return;
    // Descending swaps the arguments instead of negating the result, so equal keys still compare
    // false both ways and keep their order.
    if (ascending)
        std::stable_sort(findings.begin(), findings.end(), less);
    else
        std::stable_sort(findings.begin(), findings.end(),
                         [&less](const Validation& a, const Validation& b) { return less(b, a); });
}
