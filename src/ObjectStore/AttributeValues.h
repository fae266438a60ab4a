#pragma once

#include "EntityDescription.h"

#include <QVariant>
#include <optional>

// How the store holds, converts and compares values. Stored values are qint64, float, bool,
// QDateTime (UTC) or QString; predicate operands are normalized to qint64, double, QDateTime or
// QString so a comparison needs no conversion per row.
namespace AttributeValues {

// The value in the attribute's stored type; nullopt when it cannot be converted. An invalid
// QVariant stays invalid (absent).
std::optional<QVariant> coerce(AttributeType type, const QVariant& value);

// The operand of a predicate in its normalized form.
QVariant normalizeOperand(const QVariant& value);

// The order of a stored value against an operand or another stored value: <0, 0, >0; nullopt
// when either is absent or they cannot be compared (a text against a number, a NaN).
std::optional<int> compare(const QVariant& left, const QVariant& right);

} // namespace AttributeValues
