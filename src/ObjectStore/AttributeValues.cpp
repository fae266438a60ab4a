/*
 * Converts values into the store's five attribute types, normalizes predicate operands, and orders
 * two values. coerce runs when a value is set on an attribute; normalizeOperand runs once per
 * predicate operand; compare then runs per row, reading payloads directly because both sides
 * already hold one of a few known metatypes. Texts on both sides pass through
 * StoreValueText::storableText, so a stored text and the operand it was set with compare equal.
 */
#include "AttributeValues.h"

#include "StoreValueText.h"

#include <QDateTime>
#include <cfloat>
#include <cmath>

namespace AttributeValues {
namespace {

// Comparison classes of a held value; Bool falls in Integral, so true compares as 1 against a
// number.
enum class Kind { Absent, Integral, Single, Double, Date, Text, Other };

Kind kindOf(const QVariant& value) {
    switch (value.metaType().id()) {
    // An invalid QVariant is Absent, which compare never orders.
    case QMetaType::UnknownType:
        return Kind::Absent;
    case QMetaType::LongLong:
    case QMetaType::Bool:
        return Kind::Integral;
    case QMetaType::Float:
        return Kind::Single;
    case QMetaType::Double:
        return Kind::Double;
    case QMetaType::QDateTime:
        return Kind::Date;
    case QMetaType::QString:
        return Kind::Text;
    default:
        return Kind::Other;
    }
}

// Reads the payload without conversion; callers must have checked the metatype first, as kindOf
// does.
template <typename T> const T& held(const QVariant& value) {
    return *static_cast<const T*>(value.constData());
}

qint64 integralOf(const QVariant& value) {
    return value.metaType().id() == QMetaType::Bool ? qint64(held<bool>(value)) : held<qint64>(value);
}

double doubleOf(const QVariant& value, Kind kind) {
    switch (kind) {
    case Kind::Integral:
        return double(integralOf(value));
    case Kind::Single:
        return double(held<float>(value));
    default:
        // Only Kind::Double is left here, as compareNumbers is reached only for number kinds.
        return held<double>(value);
    }
}

// A double operand against a float attribute is taken in the attribute's precision, so that
// 6.2 finds the stored 6.2f.
double asSingleWhenPaired(double value, Kind own, Kind other) {
    // The finite and FLT_MAX checks keep the float cast defined; e.g. operand 6.2 against a stored
    // 6.2f narrows to 6.2f and compares equal, while 1e300 stays as it is.
    if (own == Kind::Double && other == Kind::Single && std::isfinite(value) && std::fabs(value) <= FLT_MAX)
        return double(float(value));
    return value;
}

template <typename T> int threeWay(const T& a, const T& b) {
    return a < b ? -1 : (b < a ? 1 : 0);
}

std::optional<int> compareNumbers(const QVariant& left, Kind leftKind, const QVariant& right,
                                  Kind rightKind) {
    // Two integers compare exactly as qint64, so values beyond 2^53 are not rounded through
    // double.
    if (leftKind == Kind::Integral && rightKind == Kind::Integral)
        return threeWay(integralOf(left), integralOf(right));
    const double a = asSingleWhenPaired(doubleOf(left, leftKind), leftKind, rightKind);
    const double b = asSingleWhenPaired(doubleOf(right, rightKind), rightKind, leftKind);
    // NaN is unordered, so every operator of a predicate fails on it.
    if (std::isnan(a) || std::isnan(b))
        return std::nullopt;
    return threeWay(a, b);
}

bool isNumber(Kind kind) {
    return kind == Kind::Integral || kind == Kind::Single || kind == Kind::Double;
}

bool isIntegralType(int typeId) {
    switch (typeId) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return true;
    default:
        return false;
    }
}

bool isFloatingType(int typeId) {
    return typeId == QMetaType::Double || typeId == QMetaType::Float;
}

std::optional<QVariant> toInteger(const QVariant& value) {
    const int typeId = value.metaType().id();
    if (isFloatingType(typeId)) {
        const double d = value.toDouble();
        // 9.2e18 lies just under INT64_MAX (about 9.22e18), so infinities, NaN or 1e19 are refused
        // rather than converted out of range.
        if (!std::isfinite(d) || std::fabs(d) >= 9.2e18)
            return std::nullopt;
    }
    bool ok = false;
    const qint64 number = value.toLongLong(&ok);
    return ok ? std::optional<QVariant>(QVariant::fromValue<qint64>(number)) : std::nullopt;
}

std::optional<QVariant> toSingle(const QVariant& value) {
    bool ok = false;
    const float number = value.toFloat(&ok);
    return ok ? std::optional<QVariant>(QVariant::fromValue<float>(number)) : std::nullopt;
}

std::optional<QVariant> toBoolean(const QVariant& value) {
    const int typeId = value.metaType().id();
    // Any nonzero number is true, e.g. 2 or 0.5.
    if (isIntegralType(typeId) || isFloatingType(typeId))
        return QVariant(value.toDouble() != 0);
    if (typeId == QMetaType::QString) {
        const QString text = value.toString();
        // Only these four exact texts convert; "True" or "yes" fails.
        if (text == QLatin1String("1") || text == QLatin1String("true"))
            return QVariant(true);
        if (text == QLatin1String("0") || text == QLatin1String("false"))
            return QVariant(false);
    }
    return std::nullopt;
}

std::optional<QVariant> toDate(const QVariant& value) {
    // Texts are not parsed into dates; only a QDateTime converts.
    if (value.metaType().id() != QMetaType::QDateTime)
        return std::nullopt;
    const QDateTime date = value.toDateTime();
    // An invalid date is stored as absent rather than refused.
    return date.isValid() ? QVariant(date.toUTC()) : QVariant();
}

// A text as the file can hold it: in memory it then matches what a save and a reopen give.
std::optional<QVariant> toText(const QVariant& value) {
    if (value.metaType().id() == QMetaType::QString) {
        const QString& text = held<QString>(value);
        QString stored = StoreValueText::storableText(text);
        // When storableText hands back the same shared text, the original QVariant is reused
        // instead of wrapping a new one.
        return stored.isSharedWith(text) ? value : QVariant(std::move(stored));
    }
    // Other types convert only when Qt can render them as text.
    if (!value.canConvert<QString>())
        return std::nullopt;
    return QVariant(StoreValueText::storableText(value.toString()));
}

} // namespace

std::optional<QVariant> coerce(AttributeType type, const QVariant& value) {
    // An absent value stays absent for every attribute type.
    if (!value.isValid())
        return QVariant();
    switch (type) {
    case AttributeType::Integer64:
        return toInteger(value);
    case AttributeType::Float:
        return toSingle(value);
    case AttributeType::Boolean:
        return toBoolean(value);
    case AttributeType::Date:
        return toDate(value);
    case AttributeType::String:
        return toText(value);
    }
    // Reached only for an AttributeType outside the enumerators.
    return std::nullopt;
}

QVariant normalizeOperand(const QVariant& value) {
    const int typeId = value.metaType().id();
    if (isIntegralType(typeId)) {
        // Unsigned values past INT64_MAX become double, so 2^63 compares as a large number instead
        // of wrapping negative.
        if (typeId == QMetaType::ULongLong || typeId == QMetaType::ULong)
            return value.toULongLong() > quint64(INT64_MAX) ? QVariant(value.toDouble())
                                                            : QVariant::fromValue<qint64>(value.toLongLong());
        return QVariant::fromValue<qint64>(value.toLongLong());
    }
    if (isFloatingType(typeId))
        return QVariant(value.toDouble());
    if (typeId == QMetaType::QDateTime)
        return value.toDateTime().isValid() ? QVariant(value.toDateTime().toUTC()) : QVariant();
    // A text is looked for as the store would hold it, so that a row is found by the text it was set with.
    if (typeId == QMetaType::QByteArray)
        return QVariant(StoreValueText::storableText(QString::fromUtf8(value.toByteArray())));
    if (typeId == QMetaType::QString)
        return QVariant(StoreValueText::storableText(held<QString>(value)));
    // Any other type passes unchanged; kindOf sees it as Other, so it compares with nothing.
    return value;
}

std::optional<int> compare(const QVariant& left, const QVariant& right) {
    const Kind leftKind = kindOf(left);
    const Kind rightKind = kindOf(right);
    // A number against a text or date falls through to nullopt.
    if (isNumber(leftKind) && isNumber(rightKind))
        return compareNumbers(left, leftKind, right, rightKind);
    if (leftKind == Kind::Date && rightKind == Kind::Date)
        return threeWay(held<QDateTime>(left).toMSecsSinceEpoch(),
                        held<QDateTime>(right).toMSecsSinceEpoch());
    if (leftKind == Kind::Text && rightKind == Kind::Text) {
        // Ordinal, case-sensitive order; the result is clamped to -1, 0 or 1.
        const int order = held<QString>(left).compare(held<QString>(right), Qt::CaseSensitive);
        return threeWay(order, 0);
    }
    return std::nullopt;
}

} // namespace AttributeValues
