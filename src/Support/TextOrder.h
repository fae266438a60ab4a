#pragma once

#include <QString>

// Plain text order for names: canonical (NFC) normalisation, then Unicode code points compared one by
// one. Case-sensitive and not locale-aware, so capitals come before small letters and the order is the
// same on every machine.
bool plainTextLess(const QString& a, const QString& b);

// Equal after canonical normalisation: "é" typed as one character equals "e" and a combining accent.
bool plainTextEqual(const QString& a, const QString& b);
