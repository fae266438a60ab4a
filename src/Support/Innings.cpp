#include "Innings.h"

#include "CountSum.h"

#include <QRegularExpression>
#include <QStringList>

#include <array>
#include <charconv>
#include <cmath>
#include <iostream>
#include <limits>

namespace {

struct InningsParts {
    QString whole;
    QString thirds; // empty when the text has no fraction part
};

// The digits are read from the text, never computed: 6.1 must give thirds "1", which no rounding
// of 6.0999999 reliably does.
InningsParts splitInnings(const QString& text) {
    const QStringList parts = text.split(QLatin1Char('.'));
    return {parts.value(0), parts.value(1)};
}

QString thirdsSign(const QString& thirds) {
    if (thirds == QLatin1String("1"))
        return QStringLiteral("\u2153");
    if (thirds == QLatin1String("2"))
        return QStringLiteral("\u2154");
    if (thirds == QLatin1String("5"))
        return QStringLiteral("\u00BD");
    return QString();
}

// A part that does not read as a number (empty, for one) counts as zero; digits beyond the 64-bit range
// (a hand-edited store's innings) count as the limit they pass.
qint64 wholeNumber(const QString& text) {
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    if (ok)
        return value;
    static const QRegularExpression digits(QStringLiteral("^\\s*([+-]?)\\d+\\s*$"));
    const QRegularExpressionMatch match = digits.match(text);
    if (!match.hasMatch())
        return 0;
    return match.captured(1) == QLatin1String("-") ? std::numeric_limits<qint64>::min()
                                                   : std::numeric_limits<qint64>::max();
}

} // namespace

QString shortestFloatText(float value) {
    std::array<char, 64> buffer{};
    const auto result =
        std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed);
    QString text = QString::fromLatin1(buffer.data(), result.ptr - buffer.data());
    // Fixed notation shows a fraction whenever there is one; only finite whole values lack the ".0".
    if (std::isfinite(value) && !text.contains(QLatin1Char('.')))
        text += QLatin1String(".0");
    return text;
}

QString inningsText(float innings) {
    const InningsParts parts = splitInnings(shortestFloatText(innings));
    const QString sign = thirdsSign(parts.thirds);
    if (parts.whole == QLatin1String("0"))
        return parts.thirds == QLatin1String("0") ? QStringLiteral("0") : sign;
    return parts.whole + sign;
}

float addInnings(const QString& lineInnings, const QString& runningTotal) {
    const InningsParts total = splitInnings(runningTotal);
    const InningsParts line = splitInnings(lineInnings);
    const qint64 lineThirds = wholeNumber(line.thirds);
    if (lineThirds > 2) {
        // Bad data that slipped past the entry pages: skip the line rather than lose the session.
        std::cout << "Can't have number bigger than 2" << std::endl;
        return runningTotal.toFloat();
    }
    qint64 whole = addCounts(wholeNumber(total.whole), wholeNumber(line.whole));
    qint64 thirds = addCounts(wholeNumber(total.thirds), lineThirds);
    if (thirds == 3 || thirds == 4) {
        thirds -= 3;
        addCountInto(whole, 1);
    }
    return QStringLiteral("%1.%2").arg(whole).arg(thirds).toFloat();
}
