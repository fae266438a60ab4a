#include "UserDefaults.h"

#include <QSettings>

namespace {

// A settings object per call: QSettings shares its file cache inside the process, and an object of
// our own keeps these functions safe to call from background work.
QSettings settings() {
    return QSettings(QStringLiteral("Wembrit-Software"), QStringLiteral("Quorvantell"));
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
