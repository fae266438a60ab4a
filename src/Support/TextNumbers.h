#pragma once

#include <QString>

// '0' to '9' only: digits of other scripts are not numbers a field accepts.
bool isAsciiDigit(QChar c);

// A number field's integer reading: leading blanks, an optional sign and the digits that follow;
// 0 when the text does not begin with a number. Values beyond 64 bits stop at the limit.
qint64 leadingIntegerValue(const QString& text);

// A count as the user's locale writes it, grouped where the locale groups ("2,428" in English
// (United States)): every count the program shows goes through here, so none is written another way.
QString countNumberText(qint64 count);
