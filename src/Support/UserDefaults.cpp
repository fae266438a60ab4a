#include "UserDefaults.h"

#include <QSettings>
#include <cmath>

namespace {

// One settings object per thread, kept: a settings object writes its file when it goes, so one per
// call wrote the whole file again for every preference a page leaving stores. Kept, it writes once
// the event loop turns (and when the thread ends). Objects of one process share the file's values,
// so every thread reads what another wrote.
QSettings& settings() {
    thread_local QSettings store(QStringLiteral("Wembrit-Software"), QStringLiteral("Quorvantell"));
    return store;
}

// A whole number stored as a number or as text ("2" from a text-based settings file); a fraction is
// none, in either form.
std::optional<qint64> wholeNumber(const QVariant& value) {
    const int type = value.metaType().id();
    if (type == QMetaType::Double || type == QMetaType::Float) {
        const double number = value.toDouble();
        const bool whole = std::isfinite(number) && std::trunc(number) == number &&
                           std::abs(number) < 9.0e18; // inside qint64
        return whole ? std::optional<qint64>(static_cast<qint64>(number)) : std::nullopt;
    }
    bool ok = false;
    const qint64 number = value.toLongLong(&ok);
    return ok ? std::optional<qint64>(number) : std::nullopt;
}

} // namespace

namespace UserDefaults {

bool contains(const QString& key) {
    return settings().contains(key);
}

qint64 integer(const QString& key) {
    // Text-based settings files give numbers back as text, so "2" must read as 2.
    bool ok = false;
    const qint64 value = settings().value(key).toLongLong(&ok);
    return ok ? value : 0;
}

QVariant object(const QString& key) {
    return settings().value(key);
}

QString string(const QString& key) {
    return settings().value(key).toString();
}

std::optional<qint64> storedInteger(const QString& key) {
    const QSettings& store = settings();
    if (!store.contains(key))
        return std::nullopt;
    return wholeNumber(store.value(key));
}

std::optional<bool> storedBool(const QString& key) {
    const QSettings& store = settings();
    if (!store.contains(key))
        return std::nullopt;
    const QVariant value = store.value(key);
    if (const std::optional<qint64> number = wholeNumber(value))
        return *number != 0;
    const QString text = value.toString();
    if (text == QStringLiteral("true") || text == QStringLiteral("false"))
        return text == QStringLiteral("true");
    return std::nullopt;
}

void setInteger(const QString& key, qint64 value) {
    settings().setValue(key, QVariant::fromValue<qint64>(value));
}

void setObject(const QString& key, const QVariant& value) {
    // Storing nothing removes the key, so an absent object stays absent rather than "invalid".
    if (!value.isValid()) {
        remove(key);
        return;
    }
    settings().setValue(key, value);
}

void remove(const QString& key) {
    settings().remove(key);
}

void sync() {
    settings().sync();
}

} // namespace UserDefaults
