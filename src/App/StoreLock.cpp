#include "StoreLock.h"

#include <QDir>

StoreLock::StoreLock(const QString& storeFolder)
    : m_folder(storeFolder), m_file(storeFolder + QLatin1Char('/') + fileName()) {
    // Only a dead holder makes a lock stale, never its age: the program may run for days.
    m_file.setStaleLockTime(0);
}

StoreLock::Outcome StoreLock::take() {
    if (!QDir().mkpath(m_folder))
        return Outcome::Unavailable;
    if (m_file.tryLock(0))
        return Outcome::Taken;
    return m_file.error() == QLockFile::LockFailedError ? Outcome::HeldByAnother : Outcome::Unavailable;
}

qint64 StoreLock::holderPid() const {
    qint64 pid = 0;
    QString hostName;
    QString appName;
    return m_file.getLockInfo(&pid, &hostName, &appName) ? pid : 0;
}
