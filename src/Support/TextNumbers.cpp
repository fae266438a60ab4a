/*
 * Integer reading and display for number fields, reading only ASCII digits and saturating at the
 * 64-bit limits.
 */
#include "TextNumbers.h"

#include <QLocale>

#include <limits>

bool isAsciiDigit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

qint64 leadingIntegerValue(const QString& text) {
    qsizetype at = 0;
    while (at < text.size() && text[at].isSpace())
        ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == QLatin1Char('+') || text[at] == QLatin1Char('-'))) {
        negative = text[at] == QLatin1Char('-');
        ++at;
    }
    constexpr qint64 limit = std::numeric_limits<qint64>::max();
    qint64 value = 0;
    for (; at < text.size() && isAsciiDigit(text[at]); ++at) {
        const int digit = text[at].unicode() - u'0';
        // Checked before multiplying: with value 922337203685477580 and digit 8 the bound is
        // 922337203685477579, so the reading stops at the limit; digit 7 still fits exactly.
        if (value > (limit - digit) / 10)
            return negative ? std::numeric_limits<qint64>::min() : limit;
        value = value * 10 + digit;
    }
    return negative ? -value : value;
}

QString countNumberText(qint64 count) {
    return QLocale().toString(count);
}
