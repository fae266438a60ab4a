#pragma once

#include <QString>
#include <optional>

// What a number field accepts: ASCII digits only, from `lowest` to `highest`. Every page reads its
// number fields through one of these and shows its refusal() beside a field it refuses, so a text is
// never taken for another number (no sign, no trailing letters, no silent cap or wrap).
class WholeNumberRule {
public:
    // whenEmpty: the value an empty field stands for; none when an empty field is refused too.
    WholeNumberRule(qint64 lowest, qint64 highest, std::optional<qint64> whenEmpty = std::nullopt);

    // The number the text stands for, or none when the rule refuses it.
    std::optional<qint64> valueOf(const QString& text) const;
    // The words shown beside a refused field: what it accepts, the largest value included.
    QString refusal() const;

    qint64 lowest() const { return m_lowest; }
    qint64 highest() const { return m_highest; }

private:
    qint64 m_lowest;
    qint64 m_highest;
    std::optional<qint64> m_whenEmpty;
};

// The game-number fields of a range (first and last game): 0 to 99,999, never empty.
const WholeNumberRule& gameNumberFieldRule();
