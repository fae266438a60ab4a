#include "LineForm.h"

#include "EntryEngine.h"
#include "TextNumbers.h"

#include <algorithm>

static_assert(kLargestFormCount == kLargestEntryCount, "an edited line is bounded as an entered one");

namespace {

// Digits only, at least one, and no larger than `largest`.
std::optional<qint64> digitsValue(const QString& digits, qint64 largest = kLargestFormCount) {
    if (digits.isEmpty() || !std::all_of(digits.begin(), digits.end(), isAsciiDigit))
        return std::nullopt;
    bool ok = false;
    const qint64 value = digits.toLongLong(&ok);
    return ok && value <= largest ? std::optional<qint64>(value) : std::nullopt;
}

} // namespace

std::optional<qint64> parseCount(const QString& text) {
    return digitsValue(text.trimmed());
}

std::optional<qint64> parseGameNumber(const QString& text) {
    const auto number = digitsValue(text.trimmed(), kLargestFormGameNumber);
    return number && *number >= 1 ? number : std::nullopt;
}

InningsReading parseInnings(const QString& text) {
    const QString trimmed = text.trimmed();
    const qsizetype point = trimmed.indexOf(QLatin1Char('.'));
    // ".2" is two-thirds of an inning: before a point no digits mean no whole innings.
    const auto whole =
        point == 0 ? std::optional<qint64>(0) : digitsValue(point < 0 ? trimmed : trimmed.left(point));
    if (!whole)
        return {};
    if (point < 0)
        return {static_cast<float>(*whole), false};
    const QString thirds = trimmed.mid(point + 1);
    if (thirds != QLatin1String("0") && thirds != QLatin1String("1") && thirds != QLatin1String("2"))
        return {std::nullopt, true};
    // Read from the text, as the stored notation is: "6.1" is the float nearest 6.1.
    return {QString::number(*whole).append(QLatin1Char('.')).append(thirds).toFloat(), false};
}

GameNumberChoice parseGameNumberChoice(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.startsWith(QLatin1Char('-'))) {
        const auto magnitude = digitsValue(trimmed.mid(1));
        return {magnitude == 1, std::nullopt};
    }
    const auto number = parseGameNumber(trimmed);
    return {number.has_value(), number};
}
