#pragma once

#include "GameDate.h"

#include <QByteArray>
#include <QtGlobal>
#include <ctime>

// Runs a test under another machine time zone and restores the process's own afterwards. Qt's local
// time and QTimeZone::systemTimeZone() read TZ afresh once tzset() has run. The game-date zone is left
// following the machine, as before any store was opened.
class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const QByteArray& zone)
        : hadZone(qEnvironmentVariableIsSet("TZ")), saved(qgetenv("TZ")) {
        qputenv("TZ", zone);
        tzset();
    }
    ~ScopedTimeZone() {
        if (hadZone)
            qputenv("TZ", saved);
        else
            qunsetenv("TZ");
        tzset();
        followMachineGameDateZone();
    }
    ScopedTimeZone(const ScopedTimeZone&) = delete;
    ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

private:
    bool hadZone;
    QByteArray saved;
};
