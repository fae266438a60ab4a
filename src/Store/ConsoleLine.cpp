/*
 * Formats errors and doubles as text and prints item lists as console lines.
 */
#include "ConsoleLine.h"

#include <charconv>
#include <iostream>

void printConsoleLine(const QStringList& items) {
    std::cout << items.join(QLatin1Char(' ')).toStdString() << std::endl;
}

QString errorText(const StoreError& error) {
    return error.description + QStringLiteral(", ") + error.userInfoText();
}

QString shortestDoubleText(double value) {
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    QString text = QString::fromLatin1(buffer, result.ptr - buffer);
    // to_chars writes a whole value bare ("12"), so ".0" is added unless a point, an exponent
    // ("1e+300") or inf/nan's 'n' is present.
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')) &&
        !text.contains(QLatin1Char('n')))
        text += QStringLiteral(".0");
    return text;
}
