#include "WholeNumberRule.h"

#include "TextNumbers.h"

#include <QLocale>
#include <algorithm>

namespace {

// More digits than any bound holds: longer texts are refused before they could overflow.
constexpr qsizetype kMostDigits = 18;

QString groupedNumber(qint64 value) {
    // The program's texts are English, and so are the numbers in them ("99,999").
    return QLocale(QLocale::English, QLocale::UnitedStates).toString(value);
}

} // namespace

WholeNumberRule::WholeNumberRule(qint64 lowest, qint64 highest, std::optional<qint64> whenEmpty)
    : m_lowest(lowest), m_highest(std::max(lowest, highest)), m_whenEmpty(whenEmpty) {}

std::optional<qint64> WholeNumberRule::valueOf(const QString& text) const {
    if (text.isEmpty())
        return m_whenEmpty;
    if (text.size() > kMostDigits || !std::all_of(text.begin(), text.end(), isAsciiDigit))
        return std::nullopt;
    const qint64 value = text.toLongLong();
    if (value < m_lowest || value > m_highest)
        return std::nullopt;
    return value;
}

QString WholeNumberRule::refusal() const {
    if (m_lowest == m_highest)
        return QStringLiteral("Enter %1.").arg(groupedNumber(m_lowest));
    return QStringLiteral("Enter a whole number from %1 to %2.")
        .arg(groupedNumber(m_lowest), groupedNumber(m_highest));
}

const WholeNumberRule& gameNumberFieldRule() {
    static const WholeNumberRule rule(0, 99999);
    return rule;
}
