#pragma once

#include <QString>

// A number field's integer reading: leading blanks, an optional sign and the digits that follow;
// 0 when the text does not begin with a number. Values beyond 64 bits stop at the limit.
qint64 leadingIntegerValue(const QString& text);
