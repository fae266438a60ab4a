#include "UserDefaults.h"

#include "SettingsWriter.h"

#include <QCoreApplication>
#include <QHash>
#include <QSettings>
#include <cmath>
#include <mutex>
#include <utility>

namespace {

const QString kOrganization = QStringLiteral("Wembrit-Software");
const QString kApplication = QStringLiteral("Quorvantell");

SettingsWriter& writer() {
    static SettingsWriter* const instance = [] {
        static SettingsWriter writer(kOrganization, kApplication);
        // What was stored reaches the file before the program ends, while Qt can still write it.
        qAddPostRoutine([] { writer.stop(); });
        return &writer;
    }();
    return *instance;
}

// The preferences as the process has them: read from the file once, then kept here and written by
// the writer's thread. A settings object would do for reading, but the objects of one process share
// one lock, which a sync holds while the disk flushes the file: a page switch would wait for it.
class Preferences {
public:
    std::optional<QVariant> find(const QString& key) {
        std::lock_guard lock(m_mutex);
        loadOnce();
        const auto value = m_values.constFind(key);
        return value == m_values.constEnd() ? std::nullopt : std::optional<QVariant>(*value);
    }
    void set(const QString& key, const SettingsWriter::Value& value) {
        std::lock_guard lock(m_mutex); // held, so the writer gets one key's changes in their order
        loadOnce();
        if (value)
            m_values.insert(key, *value);
        else
            m_values.remove(key);
        writer().write(key, value);
    }
    void clear() {
        std::lock_guard lock(m_mutex);
        m_loaded = true;
        m_values.clear();
        writer().clear();
    }

private:
    void loadOnce() {
        if (std::exchange(m_loaded, true))
            return;
        const QSettings settings(kOrganization, kApplication);
        for (const QString& key : settings.allKeys())
            m_values.insert(key, settings.value(key));
    }

    std::mutex m_mutex;
    bool m_loaded = false;
    QHash<QString, QVariant> m_values;
};

Preferences& preferences() {
    static Preferences instance;
    return instance;
}

QVariant valueOf(const QString& key) {
    return preferences().find(key).value_or(QVariant());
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
    return preferences().find(key).has_value();
}

qint64 integer(const QString& key) {
    // Text-based settings files give numbers back as text, so "2" must read as 2.
    bool ok = false;
    const qint64 value = valueOf(key).toLongLong(&ok);
    return ok ? value : 0;
}

QVariant object(const QString& key) {
    return valueOf(key);
}

QString string(const QString& key) {
    return valueOf(key).toString();
}

std::optional<qint64> storedInteger(const QString& key) {
    const std::optional<QVariant> value = preferences().find(key);
    if (!value)
        return std::nullopt;
    return wholeNumber(*value);
}

std::optional<bool> storedBool(const QString& key) {
    const std::optional<QVariant> value = preferences().find(key);
    if (!value)
        return std::nullopt;
    if (const std::optional<qint64> number = wholeNumber(*value))
        return *number != 0;
    const QString text = value->toString();
    if (text == QStringLiteral("true") || text == QStringLiteral("false"))
        return text == QStringLiteral("true");
    return std::nullopt;
}

void setInteger(const QString& key, qint64 value) {
    preferences().set(key, QVariant::fromValue<qint64>(value));
}

void setObject(const QString& key, const QVariant& value) {
    // Storing nothing removes the key, so an absent object stays absent rather than "invalid".
    if (!value.isValid()) {
        remove(key);
        return;
    }
    preferences().set(key, value);
}

void remove(const QString& key) {
    preferences().set(key, std::nullopt);
}

void clear() {
    preferences().clear();
}

void sync() {
    writer().flush();
}

bool syncWithin(std::chrono::milliseconds bound) {
    return writer().flushWithin(bound);
}

void holdSyncs(std::function<void()> gate) {
    writer().setSyncGate(std::move(gate));
}

} // namespace UserDefaults
