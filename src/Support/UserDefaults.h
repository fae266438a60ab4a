#pragma once

#include <QString>
#include <QVariant>
#include <chrono>
#include <functional>
#include <optional>

// The user's preferences and page memory over QSettings ("Wembrit-Software", "Quorvantell"), with
// the semantics the pages expect: an absent integer reads 0, an absent object reads as absent. Any
// thread may read and store; a stored value reads back at once, and reaches the file a moment later
// from a thread of its own, so nobody storing a preference waits for the disk.
namespace UserDefaults {

bool contains(const QString& key);
qint64 integer(const QString& key);  // 0 when absent or not a number
QVariant object(const QString& key); // invalid when absent
QString string(const QString& key);  // empty when absent

// A preference only if it is stored as its kind: a value of another kind (written by another program
// or an older version) reads as absent, so the page keeps what it had.
std::optional<qint64> storedInteger(const QString& key); // whole numbers, also as text
std::optional<bool> storedBool(const QString& key);      // numbers (non-zero is true), "true", "false"

// Takes the stored preference into the page's value; an absent one leaves the value as it was.
template <typename T, typename U> void readInto(T& target, const std::optional<U>& stored) {
    if (stored)
        target = static_cast<T>(*stored);
}

void setInteger(const QString& key, qint64 value);
void setObject(const QString& key, const QVariant& value);
void remove(const QString& key);
// Every preference goes (tests start from none this way).
void clear();
// Blocks until every stored preference is in the file: it waits for the disk, so not for a page.
void sync();
// The same, waiting at most `bound`, for the end of the process: whether every preference is in the file.
bool syncWithin(std::chrono::milliseconds bound);
// Test seam: gate runs on the writing thread before each sync of the file, so a test can hold it.
void holdSyncs(std::function<void()> gate);

} // namespace UserDefaults
