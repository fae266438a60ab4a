#pragma once

#include <QString>
#include <QVariant>

// The user's preferences and page memory over QSettings ("Wembrit-Software", "Quorvantell"), with
// the semantics the pages expect: an absent integer reads 0, an absent object reads as absent.
namespace UserDefaults {

bool contains(const QString& key);
qint64 integer(const QString& key);  // 0 when absent or not a number
QVariant object(const QString& key); // invalid when absent
QString string(const QString& key);  // empty when absent
void setInteger(const QString& key, qint64 value);
void setObject(const QString& key, const QVariant& value);
void remove(const QString& key);
void sync();

} // namespace UserDefaults
