#include "TextOrder.h"

#include <QList>

#include <algorithm>

namespace {

// UTF-16 code units do not sort supplementary characters after U+E000..U+FFFF, code points do.
QList<uint> codePoints(const QString& text) {
    return text.normalized(QString::NormalizationForm_C).toUcs4();
}

} // namespace

bool plainTextLess(const QString& a, const QString& b) {
    const QList<uint> left = codePoints(a);
    const QList<uint> right = codePoints(b);
    return std::lexicographical_compare(left.begin(), left.end(), right.begin(), right.end());
}

bool plainTextEqual(const QString& a, const QString& b) {
    return a == b || codePoints(a) == codePoints(b);
}
