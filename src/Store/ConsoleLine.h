#pragma once

#include "StoreError.h"

#include <QString>
#include <QStringList>

// One console line: the items joined by single blanks, ended by a line break, on standard output.
void printConsoleLine(const QStringList& items);
// The error's description, ", " and its user information, as the data layer's lines show it.
QString errorText(const StoreError& error);
// The shortest decimal text that reproduces a double, whole values with ".0" (1.0, 0.501, 12.25).
QString shortestDoubleText(double value);
